/*
 * Sends the pending purchase's item codes to the backend through a queue that runs at most
 * kParallelRequests at once, and only while the sale accepts items. Each started code becomes one
 * request tagged with the sale's run. Its reply is read into a status, perhaps a result dialog,
 * and count updates. Only then is the queue told the code finished, which pumps the next codes. A
 * result dialog holds its finished() until closeResult() gets its id, so settled() stays false
 * while a dialog is open.
 */
#include "item_checks.h"

#include "debug_output.h"
#include "item_codes.h"
#include "pending_purchase.h"

using nlohmann::ordered_json;

namespace {

QVariantMap dialogModel(const ItemResultDialog& dialog)
{
    QVariantMap model{{QStringLiteral("title"), dialog.title},
                      {QStringLiteral("message"), dialog.message},
                      {QStringLiteral("code"), dialog.code}};
    // The quantities are added only as a pair; if one is missing, both are left out.
    if (dialog.itemName)
        model.insert(QStringLiteral("itemName"), *dialog.itemName);
    if (dialog.quantity && dialog.requiredQuantity) {
        model.insert(QStringLiteral("quantity"), *dialog.quantity);
        model.insert(QStringLiteral("requiredQuantity"), *dialog.requiredQuantity);
    }
    return model;
}

} // namespace

ItemChecks::ItemChecks(CounterSale& sale, Backend backend, QObject* parent)
    : QObject(parent)
    , m_sale(sale)
    , m_backend(std::move(backend))
    , m_queue(
          kParallelRequests,
          [this](const QString& code, ItemScanQueue::Finished finished) { check(code, std::move(finished)); },
          [this] { return m_sale.acceptsItems(); },
          [this] {
              // A finished request frees a slot, so the queue is pumped again before the view
              // hears it moved.
              pump();
              emit queueMoved();
          })
{
}

void ItemChecks::enqueue(const QString& code)
{
    const QString normalized = normalizeCode(code);
    // Empty codes, such as text of only white space, and codes that arrive while the sale takes no
    // items are dropped rather than queued.
    if (normalized.isEmpty() || !m_sale.acceptsItems())
        return;
    m_queue.enqueue(normalized);
    pump();
}

void ItemChecks::pump()
{
    if (!m_sale.acceptsItems())
        return;
    m_queue.pump();
    emit queueMoved();
}

void ItemChecks::check(const QString& code, ItemScanQueue::Finished finished)
{
    const auto uid = m_backend.staffUid();
    // With nobody signed in, the signal goes out and the code is then finished without a request,
    // which frees its queue slot.
    if (!uid)
        emit sessionLost();
    if (!m_sale.pending() || !uid) {
        finished();
        return;
    }
    const auto session = m_sale.pending()->sessionId();
    if (!session) {
        // Without a session id no request is sent, and the code keeps its slot until the dialog is
        // closed.
        showResult(missingSessionDialog(code), std::move(finished));
        return;
    }
    // Counted now, told after the send: the view's bindings would hold the request back, and the
    // reply always comes through the event loop.
    ++m_inFlight;
    const std::string barcode = code.toStdString();
    m_backend.send({{"storeId", m_storeId.toStdString()},
                    {"staffUid", uid->toStdString()},
                    {"verificationSessionId", session->toStdString()},
                    {"barcode", barcode},
                    {"productName", barcode}},
                   this, [this, code, run = m_sale.run(), finished = std::move(finished)](const BackendReply& reply) {
                       // A reply for a purchase that is no longer pending changes nothing.
                       if (run != m_sale.run())
                           return;
                       // The in-flight count drops only for replies of the current sale, because
                       // reset() already set it to 0 for earlier ones.
                       setInFlight(m_inFlight - 1);
                       setAnswered(true);
                       replied(code, reply, finished);
                   });
    emit statusReported(StatusLine::Progress, QStringLiteral("⏳ Verifying item..."));
    emit checkingChanged();
}

void ItemChecks::replied(const QString& code, const BackendReply& reply, const ItemScanQueue::Finished& finished)
{
    if (reply.arrived()) {
        debugLine(QStringLiteral("ITEM VALIDATION STATUS => %1").arg(reply.status));
        debugLine(QStringLiteral("ITEM VALIDATION BODY => ") + QString::fromUtf8(reply.body));
    }
    if (reply.status == BackendReply::kSessionRefused) {
        // The code is not counted; the purchase stays as it is for after the new sign-in.
        emit sessionLost();
        finished();
        return;
    }
    // With no pending purchase, the reply is read against a null list, so no item matches.
    const ordered_json items = m_sale.pending() ? m_sale.pending()->items() : ordered_json();
    const ItemValidationResult result = readItemValidationReply(reply, items, code);
    if (result.kind == ItemValidationResult::Kind::Failed)
        debugLine(QStringLiteral("ITEM VALIDATION ERROR => ") + result.error);
    emit statusReported(result.kind == ItemValidationResult::Kind::Accepted ? StatusLine::Success : StatusLine::Error,
                        result.status);
    // A result with a dialog skips the count update. finished() is handed to the dialog and runs
    // when the cashier closes it.
    if (result.dialog) {
        showResult(*result.dialog, finished);
        return;
    }
    if (result.matchedItem && m_sale.pending() &&
        m_sale.pending()->applyCounts(*result.matchedItem, result.scanned, result.required))
        emit countsChanged();
    ++m_revision;
    emit revisionChanged();
    // The flag is only set here; apply() clears it when a new sale starts.
    if (result.allItemsVerified)
        m_sale.setAllVerified();
    finished();
}

void ItemChecks::showResult(const ItemResultDialog& dialog, std::function<void()> closed)
{
    // Ids start at 1 and rise with each dialog. take() removes the entry, so closing the same id
    // twice finds an empty function and does nothing.
    const int id = ++m_lastResultId;
    m_openResults.emplace(id, std::move(closed));
    emit resultRequested(id, dialogModel(dialog));
}

void ItemChecks::closeResult(int id)
{
    const std::function<void()> closed = m_openResults.take(id);
    if (closed)
        closed();
}

void ItemChecks::reset()
{
    // Open result dialogs stay in m_openResults. When they close, their finished() calls carry the
    // old generation and return without effect.
    m_queue.reset();
    setInFlight(0);
    setAnswered(false);
}

void ItemChecks::setAnswered(bool answered)
{
    if (m_answered == answered)
        return;
    m_answered = answered;
    emit answeredChanged();
}

void ItemChecks::setInFlight(int count)
{
    if (m_inFlight == count)
        return;
    m_inFlight = count;
    emit checkingChanged();
}
