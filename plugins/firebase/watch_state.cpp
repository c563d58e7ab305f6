/*
 * Keeps the state of a Firestore Listen stream for several targets. handle consumes each
 * ListenResponse, updating each target's documents, resume token and count of awaited
 * acknowledgements, and returns events: snapshots to deliver, per-target errors and requests to
 * send. add, remove and restart return the requests the caller must send. Snapshots are raised
 * only on a NO_CHANGE for all targets with a read time, and only for targets that are current and
 * acknowledged. A target's first snapshot lists every document as added; later ones list only
 * touched documents, with indexes against the order last shown.
 */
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
    // Example: 3 s and 2500 ns give 3000002 µs. These values are only compared for equality, to
    // spot a resent version.
    return time.seconds() * 1000000 + time.nanos() / 1000;
}

} // namespace

WatchState::WatchState(std::string database) : m_database(std::move(database)) { }

ListenRequest WatchState::add(int targetId, WatchTarget target)
{
    // Re-adding an existing id replaces the target wholesale, dropping its documents, token and
    // shown state.
    Target& added = m_targets[targetId];
    added = Target{};
    added.spec = std::move(target);
    // The target ignores responses until the server's ADD brings this count to zero; see
    // activeTarget.
    added.pendingResponses = 1;
    return addRequest(targetId, added);
}

std::optional<ListenRequest> WatchState::remove(int targetId)
{
    // An unknown id gives no request, so removing twice sends nothing.
    if (m_targets.erase(targetId) == 0)
        return std::nullopt;
    return removeRequest(targetId);
}

// Prepares a new stream: every target is re-added with its resume token if it has one, then awaits
// a new ADD and CURRENT.
std::vector<ListenRequest> WatchState::restart()
{
    std::vector<ListenRequest> requests;
    for (auto& [id, target] : m_targets) {
        target.current = false;
        target.pendingResponses = 1;
        // Without a token the stream starts the target from nothing and sends all it holds.
        if (target.resumeToken.empty())
            beginResync(target);
        requests.push_back(addRequest(id, target));
    }
    return requests;
}

// Bumping resync marks every held document as unseen until the stream sends it again; sentInResync
// counts those sent so far.
void WatchState::beginResync(Target& target)
{
    target.resyncing = true;
    ++target.resync;
    target.sentInResync = 0;
}

// At the end of a resync, documents not sent again are dropped and marked touched, so the next
// snapshot reports them removed. Example: 3 held and 2 resent gives sentInResync 2, which differs
// from 3, so the third is erased.
void WatchState::endResync(Target& target)
{
    if (!target.resyncing)
        return;
    target.resyncing = false;
    // The emulator sends every document again on each change: then nothing is gone.
    if (target.sentInResync == target.documents.size())
        return;
    std::erase_if(target.documents, [&target](const auto& entry) {
        if (entry.second.seen == target.resync)
            return false;
        target.touched.insert(entry.first);
        return true;
    });
}

// Afterwards restart resyncs every target from nothing, as none has a token.
void WatchState::forgetResumeTokens()
{
    for (auto& [id, target] : m_targets)
        target.resumeToken.clear();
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

// Gives null for unknown targets and for those still awaiting acknowledgements, so responses meant
// for a replaced or pending target are ignored.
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
    // Document changes only update state; snapshots come out of target changes alone.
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
        // Only a NO_CHANGE naming no targets and carrying a read time marks a consistent point at
        // which to raise snapshots.
        if (change.target_ids().empty() && change.has_read_time())
            raiseSnapshots(events);
        break;
    case TargetChange::ADD:
        for (int id : ids) {
            // ADD acknowledges one awaited response; the count never drops below zero.
            if (auto found = m_targets.find(id); found != m_targets.end() && found->second.pendingResponses > 0)
                --found->second.pendingResponses;
        }
        break;
    case TargetChange::REMOVE:
        for (int id : ids) {
            const auto found = m_targets.find(id);
            if (found == m_targets.end())
                continue;
            // A REMOVE with a nonzero cause is an error for that target: it is reported and the
            // target dropped, so later responses for it are ignored. Without a cause it
            // acknowledges the REMOVE that handleFilter sent.
            if (change.has_cause() && change.cause().code() != 0) {
                events.errors.emplace_back(
                    id, Error{statusName(change.cause().code()), QString::fromStdString(change.cause().message())});
                m_targets.erase(found);
            } else if (found->second.pendingResponses > 0) {
                --found->second.pendingResponses;
            }
        }
        break;
    case TargetChange::CURRENT:
        for (int id : ids) {
            // CURRENT ends any resync and keeps the token that comes with it, so a restart resumes
            // from this point.
            if (Target* target = activeTarget(id)) {
                target->current = true;
                endResync(*target);
                keepResumeToken(*target);
            }
        }
        break;
    case TargetChange::RESET:
        for (int id : ids) {
            // RESET starts a resync: documents not sent again before the next CURRENT are dropped.
            if (Target* target = activeTarget(id)) {
                target->current = false;
                beginResync(*target);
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
    const std::string& name = document.name();
    const qint64 updated = micros(document.update_time());
    // Decoded once, and only when some target does not hold this version yet.
    std::optional<DocumentSnapshot> decoded;
    for (int id : change.target_ids()) {
        Target* target = activeTarget(id);
        if (!target)
            continue;
        // try_emplace keeps an entry already held, so added tells a new document from a resent
        // one.
        const auto [entry, added] = target->documents.try_emplace(name);
        Document& held = entry->second;
        // Each document counts once per resync, however often it is sent.
        if (added || held.seen != target->resync) {
            held.seen = target->resync;
            ++target->sentInResync;
        }
        // The emulator sends every document again on each change.
        if (!added && held.updateMicros == updated)
            continue;
        held.updateMicros = updated;
        // The document is decoded at most once even when it belongs to several targets.
        if (!decoded)
            decoded = decodeProtoDocument(document);
        // Rewritten as it was: a new update time, nothing to hand on.
        if (!added && held.snapshot.data() == decoded->data())
            continue;
        held.snapshot = *decoded;
        // The order key is recomputed from the new data, since a changed field may move the
        // document.
        held.key = orderKeyOf(held.snapshot, target->spec.sortKeys);
        target->touched.insert(name);
    }
    // These targets no longer match the document, so it leaves them.
    for (int id : change.removed_target_ids()) {
        if (Target* target = activeTarget(id))
            eraseDocument(*target, name);
    }
}

void WatchState::removeDocument(const std::string& name, const google::protobuf::RepeatedField<int32_t>& targetIds)
{
    for (int id : targetIds) {
        if (Target* target = activeTarget(id))
            eraseDocument(*target, name);
    }
}

void WatchState::eraseDocument(Target& target, const std::string& name)
{
    const auto held = target.documents.find(name);
    if (held == target.documents.end())
        return;
    // Keeps sentInResync in step: only a document already counted in this resync is uncounted.
    if (held->second.seen == target.resync)
        --target.sentInResync;
    target.documents.erase(held);
    target.touched.insert(name);
}

void WatchState::handleFilter(const google::firestore::v1::ExistenceFilter& filter, WatchEvents& events)
{
    Target* target = activeTarget(filter.target_id());
    if (!target)
        return;
    // During a resync only the documents sent so far are compared with the server's count.
    // Example: a count of 5 while 6 are held means a deletion went unreported.
    const std::size_t held = target->resyncing ? target->sentInResync : target->documents.size();
    if (std::size_t(filter.count()) == held)
        return;
    // Documents were removed that the stream did not tell of: listen again from scratch.
    target->resumeToken.clear();
    target->current = false;
    // Two acknowledgements are awaited, one for the REMOVE and one for the ADD, before the target
    // takes responses again.
    target->pendingResponses = 2;
    beginResync(*target);
    events.requests.push_back(removeRequest(filter.target_id()));
    events.requests.push_back(addRequest(filter.target_id(), *target));
}

void WatchState::raiseSnapshots(WatchEvents& events)
{
    for (auto& [id, target] : m_targets) {
        // Skips targets not yet current or acknowledged, and delivered targets with nothing
        // touched. A first delivery goes out even when it is empty.
        if (!target.current || target.pendingResponses > 0 || (target.delivered && target.touched.empty()))
            continue;
        QList<DocumentChange> changes = target.delivered ? showTouched(target) : showAll(target);
        // touched is cleared whether or not a snapshot goes out.
        target.touched.clear();
        // Changed and changed back since the last one: nothing to hand on.
        if (target.delivered && changes.isEmpty())
            continue;
        target.delivered = true;
        events.snapshots.emplace_back(id, snapshotOf(target, std::move(changes)));
    }
}

QList<DocumentChange> WatchState::showAll(Target& target)
{
    // Rebuilds the shown state from scratch. order holds pointers to shown's entries, sorted by
    // key.
    target.shown.clear();
    target.order.clear();
    target.order.reserve(target.documents.size());
    for (const auto& [name, document] : target.documents) {
        const Shown& shown = target.shown[name] = Shown{document.snapshot, document.key};
        target.order.push_back(&shown);
    }
    const auto& keys = target.spec.sortKeys;
    std::sort(target.order.begin(), target.order.end(),
              [&keys](const Shown* a, const Shown* b) { return keyPrecedes(a->key, b->key, keys); });
    QList<DocumentChange> changes;
    changes.reserve(qsizetype(target.order.size()));
    target.documentsShown.clear();
    target.documentsShown.reserve(qsizetype(target.order.size()));
    for (const Shown* shown : target.order) {
        // Each document is Added with no old index; its new index is its place in sort order: 0,
        // 1, 2 and so on.
        changes.append(DocumentChange{DocumentChange::Type::Added, shown->snapshot, -1, changes.size()});
        target.documentsShown.append(shown->snapshot);
    }
    return changes;
}

// Removals first, then additions, then modifications, each in the result's order, as Firebase's
// own clients hand them on.
QList<DocumentChange> WatchState::showTouched(Target& target)
{
    using Type = DocumentChange::Type;
    const auto& keys = target.spec.sortKeys;
    // One change to report, with pointers into target's maps that stay in use until the loop below
    // ends.
    struct Pending {
        Type type;
        const std::string* name;
        // What the listener holds, if anything, and what the stream holds, if anything.
        const Shown* shown;
        const Document* now;
    };
    std::vector<Pending> pending;
    for (const std::string& name : target.touched) {
        const auto now = target.documents.find(name);
        const auto shown = target.shown.find(name);
        const bool isShown = shown != target.shown.end();
        // A name touched but neither held nor shown, such as one added and removed between
        // snapshots, yields nothing; so does one whose data is unchanged.
        if (now == target.documents.end()) {
            if (isShown)
                pending.push_back({Type::Removed, &name, &shown->second, nullptr});
        } else if (!isShown) {
            pending.push_back({Type::Added, &name, nullptr, &now->second});
        } else if (shown->second.snapshot.data() != now->second.snapshot.data()) {
            pending.push_back({Type::Modified, &name, &shown->second, &now->second});
        }
    }
    // Removals are placed by their old key, other changes by their new key.
    const auto placeKey = [](const Pending& change) -> const OrderKey& {
        return change.now ? change.now->key : change.shown->key;
    };
    // Removed sorts before Added, and Added before Modified; within each type the sort follows the
    // key.
    std::sort(pending.begin(), pending.end(), [&](const Pending& a, const Pending& b) {
        if (a.type != b.type)
            return a.type == Type::Removed || (a.type == Type::Added && b.type == Type::Modified);
        return keyPrecedes(placeKey(a), placeKey(b), keys);
    });

    auto& order = target.order;
    // Binary search for the first entry whose key does not precede key, so order must stay sorted
    // after every erase and insert.
    const auto positionOf = [&order, &keys](const OrderKey& key) {
        return std::lower_bound(order.begin(), order.end(), key, [&keys](const Shown* shown, const OrderKey& k) {
            return keyPrecedes(shown->key, k, keys);
        });
    };
    QList<DocumentChange> changes;
    changes.reserve(qsizetype(pending.size()));
    for (const Pending& change : pending) {
        DocumentChange done{change.type, {}, -1, -1};
        if (change.shown) {
            // Names from another database can share a path, so keys may tie: find this very one.
            const auto at = std::find(positionOf(change.shown->key), order.end(), change.shown);
            // Indexes follow the list as it changes, so a removal's old index counts after earlier
            // removals. Example: with A, B and C shown, removing A then C gives old indexes 0 and
            // 1.
            done.oldIndex = at - order.begin();
            order.erase(at);
            target.documentsShown.removeAt(done.oldIndex);
        }
        if (change.now) {
            // A modification is erased above and reinserted here, so it gets both indexes and may
            // move.
            Shown& shown = target.shown[*change.name] = Shown{change.now->snapshot, change.now->key};
            const auto at = order.insert(positionOf(shown.key), &shown);
            done.newIndex = at - order.begin();
            done.document = shown.snapshot;
            target.documentsShown.insert(done.newIndex, shown.snapshot);
        } else {
            done.document = change.shown->snapshot;
            // A removal reports the snapshot the listener last saw, then forgets it.
            target.shown.erase(*change.name);
        }
        changes.append(std::move(done));
    }
    return changes;
}

QuerySnapshot WatchState::snapshotOf(const Target& target, QList<DocumentChange> changes)
{
    QuerySnapshot snapshot;
    snapshot.docChanges = std::move(changes);
    snapshot.documents = target.documentsShown;
    // A single-document target with no document reports one missing snapshot for its path, so the
    // listener sees the document as absent rather than an empty list.
    if (!target.spec.documentPath.isEmpty() && snapshot.documents.isEmpty())
        snapshot.documents.append(DocumentSnapshot::missing(target.spec.documentPath));
    return snapshot;
}

} // namespace firebase
