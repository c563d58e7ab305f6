// Cloud Firestore's REST replies as the client reads them: the reply's JSON or error, the
// documents of a get, a query or a count, their typed values, and those values written back.
#include "firebase/firestore_reads.h"
#include "firebase/firestore_reply.h"
#include "firebase/firestore_values.h"

#include <cstdint>

namespace {

void writeBack(const firebase::Result<firebase::DocumentSnapshot>& document)
{
    if (document.ok())
        (void)firebase::encodeValue(document.value().data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    firebase::HttpReply reply;
    reply.body = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const int status : {200, 403}) {
        reply.status = status;
        const firebase::Result<QJsonValue> json = firebase::readFirestoreReply(reply);
        if (!json.ok())
            continue;
        writeBack(firebase::documentSnapshotOf(firebase::documentOfBatchGet(json.value()), QStringLiteral("c/d")));
        const firebase::Result<firebase::QuerySnapshot> query =
            firebase::querySnapshotOf(firebase::documentsOfRunQuery(json.value()));
        if (query.ok()) {
            for (const firebase::DocumentSnapshot& document : query.value().documents)
                writeBack(document);
        }
        (void)firebase::countOfAggregation(json.value());
    }
    return 0;
}
