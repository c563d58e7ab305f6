#include "firebase/watch_state.h"

#include "firebase/document_order.h"
#include "firebase/proto_values.h"
#include "firebase/status_name.h"

#include <algorithm>

namespace firebase {

namespace {

using google::firestore::v1::ListenRequest;
using google::firestore::v1::TargetChange;

qint64 micros(const google::protobuf::Timestamp& time)
{
    return time.seconds() * 1000000 + time.nanos() / 1000;
}

QString nameOf(const std::string& name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace

WatchState::WatchState(std::string database) : m_database(std::move(database)) {}

ListenRequest WatchState::add(int targetId, WatchTarget target)
{
    Target& added = m_targets[targetId];
    added = Target{};
    added.spec = std::move(target);
    added.pendingResponses = 1;
    return addRequest(targetId, added);
}

std::optional<ListenRequest> WatchState::remove(int targetId)
{
    if (m_targets.erase(targetId) == 0)
        return std::nullopt;
    return removeRequest(targetId);
}

std::vector<ListenRequest> WatchState::restart()
{
    std::vector<ListenRequest> requests;
    for (auto& [id, target] : m_targets) {
        target.current = false;
        target.pendingResponses = 1;
        requests.push_back(addRequest(id, target));
    }
    return requests;
}

void WatchState::forgetResumeTokens()
{
    for (auto& [id, target] : m_targets)
        target.resumeToken.clear();
}

bool WatchState::empty() const
{
    return m_targets.empty();
}

ListenRequest WatchState::addRequest(int targetId, const Target& target) const
{
    ListenRequest request;
    request.set_database(m_database);
    auto* added = request.mutable_add_target();
    *added = target.spec.target;
    added->set_target_id(targetId);
    if (!target.resumeToken.empty())
        added->set_resume_token(target.resumeToken);
    return request;
}

ListenRequest WatchState::removeRequest(int targetId) const
{
    ListenRequest request;
    request.set_database(m_database);
    request.set_remove_target(targetId);
    return request;
}

WatchState::Target* WatchState::activeTarget(int targetId)
{
    const auto found = m_targets.find(targetId);
    if (found == m_targets.end() || found->second.pendingResponses > 0)
        return nullptr;
    return &found->second;
}

WatchEvents WatchState::handle(const google::firestore::v1::ListenResponse& response)
{
    WatchEvents events;
    using Response = google::firestore::v1::ListenResponse;
    switch (response.response_type_case()) {
    case Response::kTargetChange:
        handleTargetChange(response.target_change(), events);
        break;
    case Response::kDocumentChange:
        handleDocumentChange(response.document_change());
        break;
    case Response::kDocumentDelete:
        removeDocument(response.document_delete().document(), response.document_delete().removed_target_ids());
        break;
    case Response::kDocumentRemove:
        removeDocument(response.document_remove().document(), response.document_remove().removed_target_ids());
        break;
    case Response::kFilter:
        handleFilter(response.filter(), events);
        break;
    default:
        break;
    }
    return events;
}

void WatchState::handleTargetChange(const TargetChange& change, WatchEvents& events)
{
    // No target ids: the change is about every target.
    std::vector<int> ids(change.target_ids().begin(), change.target_ids().end());
    if (ids.empty()) {
        for (const auto& [id, target] : m_targets)
            ids.push_back(id);
    }
    const auto keepResumeToken = [&change](Target& target) {
        if (!change.resume_token().empty())
            target.resumeToken = change.resume_token();
    };

    switch (change.target_change_type()) {
    case TargetChange::NO_CHANGE:
        for (int id : ids) {
            if (Target* target = activeTarget(id))
                keepResumeToken(*target);
        }
        if (change.target_ids().empty() && change.has_read_time())
            raiseSnapshots(events);
        break;
    case TargetChange::ADD:
        for (int id : ids) {
            if (auto found = m_targets.find(id); found != m_targets.end() && found->second.pendingResponses > 0)
                --found->second.pendingResponses;
        }
        break;
    case TargetChange::REMOVE:
        for (int id : ids) {
            const auto found = m_targets.find(id);
            if (found == m_targets.end())
                continue;
            if (change.has_cause() && change.cause().code() != 0) {
                events.errors.emplace_back(
                    id, Error{statusName(change.cause().code()), nameOf(change.cause().message())});
                m_targets.erase(found);
            } else if (found->second.pendingResponses > 0) {
                --found->second.pendingResponses;
            }
        }
        break;
    case TargetChange::CURRENT:
        for (int id : ids) {
            if (Target* target = activeTarget(id)) {
                target->current = true;
                keepResumeToken(*target);
            }
        }
        break;
    case TargetChange::RESET:
        for (int id : ids) {
            if (Target* target = activeTarget(id)) {
                target->documents.clear();
                target->current = false;
            }
        }
        break;
    default:
        break;
    }
}

void WatchState::handleDocumentChange(const google::firestore::v1::DocumentChange& change)
{
    const google::firestore::v1::Document& document = change.document();
    const QString name = nameOf(document.name());
    const qint64 updated = micros(document.update_time());
    for (int id : change.target_ids()) {
        Target* target = activeTarget(id);
        if (!target)
            continue;
        // The emulator sends every document again on each change: decode only what is new.
        const auto known = [&](const Documents* documents) -> const Document* {
            if (!documents)
                return nullptr;
            const auto found = documents->find(name);
            return found != documents->end() && found->second.updateMicros == updated ? &found->second : nullptr;
        };
        if (known(&target->documents))
            continue;
        if (const Document* same = known(target->delivered ? &*target->delivered : nullptr))
            target->documents[name] = *same;
        else
            target->documents[name] = Document{updated, decodeProtoDocument(document)};
    }
    for (int id : change.removed_target_ids()) {
        if (Target* target = activeTarget(id))
            target->documents.erase(name);
    }
}

void WatchState::removeDocument(const std::string& name, const google::protobuf::RepeatedField<int32_t>& targetIds)
{
    const QString key = nameOf(name);
    for (int id : targetIds) {
        if (Target* target = activeTarget(id))
            target->documents.erase(key);
    }
}

void WatchState::handleFilter(const google::firestore::v1::ExistenceFilter& filter, WatchEvents& events)
{
    Target* target = activeTarget(filter.target_id());
    if (!target || std::size_t(filter.count()) == target->documents.size())
        return;
    // Documents were removed that the stream did not tell of: listen again from scratch.
    target->documents.clear();
    target->resumeToken.clear();
    target->current = false;
    target->pendingResponses = 2;
    events.requests.push_back(removeRequest(filter.target_id()));
    events.requests.push_back(addRequest(filter.target_id(), *target));
}

void WatchState::raiseSnapshots(WatchEvents& events)
{
    const auto same = [](const Documents& a, const Documents& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.first == y.first
                && (x.second.updateMicros == y.second.updateMicros
                    || x.second.snapshot.data() == y.second.snapshot.data());
        });
    };
    for (auto& [id, target] : m_targets) {
        if (!target.current || target.pendingResponses > 0)
            continue;
        if (target.delivered && same(target.documents, *target.delivered))
            continue;
        target.delivered = target.documents;
        events.snapshots.emplace_back(id, snapshotOf(target));
    }
}

QuerySnapshot WatchState::snapshotOf(const Target& target) const
{
    QuerySnapshot snapshot;
    snapshot.documents.reserve(qsizetype(target.documents.size()));
    for (const auto& [name, document] : target.documents)
        snapshot.documents.append(document.snapshot);
    if (!target.spec.documentPath.isEmpty()) {
        if (snapshot.documents.isEmpty())
            snapshot.documents.append(DocumentSnapshot::missing(target.spec.documentPath));
        return snapshot;
    }
    // Without sort keys the documents are in order already: by name, as they are kept.
    const auto& keys = target.spec.sortKeys;
    if (keys.isEmpty())
        return snapshot;
    std::stable_sort(snapshot.documents.begin(), snapshot.documents.end(),
                     [&keys](const DocumentSnapshot& a, const DocumentSnapshot& b) {
                         return documentPrecedes(a, b, keys);
                     });
    return snapshot;
}

} // namespace firebase
