/*
 * Keeps one payout request per store and staff member in a single process-wide object, keyed by
 * store id and staff id. submit stores an empty Request and sends the request to the backend. The
 * reply goes to replied, which saves any CSV, stores the resulting dialog and emits resultReady.
 * Screens read the dialog with result and free the slot with resultClosed. resultClosed erases an
 * entry only once it has a result, so a request still under way cannot be dropped.
 */
#include "payout_requests.h"

#include "app_services.h"
#include "safe_file.h"

#include <QDateTime>
#include <QDir>

PayoutRequests& PayoutRequests::instance()
{
    static PayoutRequests requests;
    return requests;
}

QString PayoutRequests::key(const QString& storeId, const QString& staffId)
{
    // The newline keeps "a" plus "bc" apart from "ab" plus "c", as long as neither id contains a
    // newline itself.
    return storeId + u'\n' + staffId;
}

bool PayoutRequests::submit(const PayoutRequester& requester, const PayoutSummary& summary)
{
    if (busy(requester.storeId, requester.staffId))
        return false;
    // The entry is inserted before sending, so busy reports true from this point on.
    m_requests.insert(key(requester.storeId, requester.staffId), Request{});
    // The callback captures copies of the two ids, so the reply is filed under the same key that
    // submit inserted.
    AppServices::instance().backend().send("submitPayout", payoutRequestValues(requester, summary), this,
                                           [this, storeId = requester.storeId, staffId = requester.staffId](
                                               const BackendReply& reply) { replied(storeId, staffId, reply); });
    return true;
}

bool PayoutRequests::busy(const QString& storeId, const QString& staffId) const
{
    return m_requests.contains(key(storeId, staffId));
}

std::optional<PayoutDialog> PayoutRequests::result(const QString& storeId, const QString& staffId) const
{
    const auto found = m_requests.constFind(key(storeId, staffId));
    // An unknown key and a request still under way both give nullopt.
    return found == m_requests.constEnd() ? std::nullopt : found->result;
}

void PayoutRequests::resultClosed(const QString& storeId, const QString& staffId)
{
    const auto found = m_requests.find(key(storeId, staffId));
    // Closing a request that is still under way does nothing, so busy keeps refusing a second
    // submit until the reply has been shown.
    if (found != m_requests.end() && found->result)
        m_requests.erase(found);
}

namespace {

PayoutDialog savedCsv(const PayoutCsv& csv)
{
    // The CSV text is written as UTF-8 into the downloads folder taken from the settings.
    const SavedFile saved =
        saveAsNewFile(AppServices::instance().settings().downloadsFolder, csv.fileName, csv.content.toUtf8());
    // A failed save still yields a result, an error dialog with the save error's text, so the slot
    // can still be closed.
    if (saved.error)
        return {Notice::Error, QStringLiteral("Error Saving CSV"), *saved.error};
    return {Notice::Success, QStringLiteral("Payout Submitted"),
            QStringLiteral("Payout CSV saved to ") + QDir::toNativeSeparators(saved.path)};
}

} // namespace

void PayoutRequests::replied(const QString& storeId, const QString& staffId, const BackendReply& reply)
{
    const auto outcome = payoutOutcome(reply, QDateTime::currentMSecsSinceEpoch());
    const auto* csv = std::get_if<PayoutCsv>(&outcome);
    // submit inserted this entry, and resultClosed cannot have erased it while its result was
    // empty, so this fills it in. An outcome that is not a CSV is used as the dialog unchanged.
    m_requests[key(storeId, staffId)].result = csv ? savedCsv(*csv) : std::get<PayoutDialog>(outcome);
    emit resultReady(storeId, staffId);
}
