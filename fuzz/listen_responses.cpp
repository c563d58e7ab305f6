// The Listen stream's responses as the watch state reads them, on a query ordered by a field and
// on a single document. The input is a run of ListenResponse messages, each after its length as a
// varint. Each query snapshot's changes must turn the documents before into its documents.
#include "firebase/watch_state.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>

#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

using firebase::DocumentChange;

constexpr int kQueryTarget = 1;
constexpr int kDocumentTarget = 2;

QStringList pathsOf(const QList<firebase::DocumentSnapshot>& documents)
{
    QStringList paths;
    for (const firebase::DocumentSnapshot& document : documents)
        paths << document.path();
    return paths;
}

// False when a change does not fit the list as the changes before it left it.
bool applyChange(QStringList& paths, const DocumentChange& change)
{
    const qsizetype from = change.oldIndex;
    const qsizetype to = change.newIndex;
    const bool fromFits = from >= 0 && from < paths.size() && paths.at(from) == change.document.path();
    switch (change.type) {
    case DocumentChange::Type::Added:
        if (to < 0 || to > paths.size())
            return false;
        paths.insert(to, change.document.path());
        return true;
    case DocumentChange::Type::Removed:
        if (!fromFits)
            return false;
        paths.removeAt(from);
        return true;
    case DocumentChange::Type::Modified:
        if (!fromFits || to < 0 || to >= paths.size())
            return false;
        paths.move(from, to);
        return true;
    }
    return false;
}

void checkChanges(QStringList& shown, const firebase::QuerySnapshot& snapshot)
{
    for (const DocumentChange& change : snapshot.docChanges) {
        if (!applyChange(shown, change))
            std::abort();
    }
    if (shown != pathsOf(snapshot.documents))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The parser's complaints about each bad input would drown the findings.
    static const bool quiet = [] {
        google::protobuf::SetLogHandler(nullptr);
        return true;
    }();
    Q_UNUSED(quiet);
    firebase::WatchState state("projects/p/databases/(default)");
    state.add(kQueryTarget,
              firebase::WatchTarget{{}, {{QStringLiteral("n"), firebase::Query::Direction::Ascending}}, {}});
    state.add(kDocumentTarget, firebase::WatchTarget{{}, {}, QStringLiteral("c/d")});
    QStringList shown;

    google::protobuf::io::CodedInputStream input(data, int(size));
    std::uint32_t length = 0;
    while (input.ReadVarint32(&length)) {
        const auto limit = input.PushLimit(int(length));
        google::firestore::v1::ListenResponse response;
        const bool parsed = response.ParseFromCodedStream(&input) && input.ConsumedEntireMessage();
        input.PopLimit(limit);
        if (!parsed)
            break;
        for (const auto& [targetId, snapshot] : state.handle(response).snapshots) {
            if (targetId == kQueryTarget)
                checkChanges(shown, snapshot);
        }
    }
    (void)state.restart();
    return 0;
}
