// The backend's replies as the counter reads them through one sale: the token check's purchase
// view, an item check, then the completion laid over the purchase and printed as its receipt.
// The input holds the three reply bodies, separated by NUL bytes (which JSON text never holds).
#include "backend_reply.h"
#include "item_validation_result.h"
#include "pending_purchase.h"
#include "purchase_record.h"
#include "receipt_layout.h"
#include "sale_completion.h"

#include <QList>

#include <cstdint>

namespace {

using nlohmann::ordered_json;

BackendReply replyOf(const QList<QByteArray>& bodies, qsizetype index)
{
    return BackendReply::fromHttp(200, bodies.value(index));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<QByteArray> bodies = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const QString token = QStringLiteral("TOKEN1");

    const BackendReply tokenReply = replyOf(bodies, 0);
    (void)tokenReply.failureText("message");
    if (!tokenReply.success())
        return 0;
    const ordered_json& view = tokenReply.value("data");
    const auto found = PendingPurchase::fromView(view.is_object() ? view : ordered_json::object(), token);
    if (!found.ok() || !found.value())
        return 0;
    PendingPurchase pending = *found.value();
    (void)pending.summary();
    (void)pending.sessionId();

    const ItemValidationResult item = readItemValidationReply(replyOf(bodies, 1), pending.items(), token);
    if (item.matchedItem)
        pending.applyCounts(*item.matchedItem, item.scanned, item.required);
    (void)pending.progress();

    const SaleCompletionReply completion = readSaleCompletionReply(replyOf(bodies, 2));
    if (completion.error)
        return 0;
    const SaleReceipt sale = saleReceipt(receiptData(pending.json(), completion.data), QStringLiteral("Cashier"),
                                         QStringLiteral("Store"), QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
    (void)receipt_layout::createReceiptBytes(sale, storeShare(sale.total), QStringLiteral("STORE COPY"));
    return 0;
}
