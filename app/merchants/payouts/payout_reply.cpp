/*
 * Maps the backend's answer to a payout request to one outcome: either a CSV to save or a dialog
 * to show. Checks run in order: the reply did not arrive or is not an object; it is not done; a
 * field has the wrong type; there is no CSV content. Last, a file name that is not a plain name
 * falls back to payout_<nowMs>.csv.
 */
#include "payout_reply.h"

#include "safe_file.h"

namespace {

PayoutDialog errorDialog(const QString& message)
{
    return {Notice::Error, QStringLiteral("Error"), message};
}

// Used when a field is present but holds something other than a string.
QString notTextFailure(const char* key)
{
    return QStringLiteral("TypeError: the reply's \"%1\" is not a text").arg(QLatin1String(key));
}

} // namespace

QString defaultPayoutFileName(qint64 nowMs)
{
    // For nowMs 1234 the name is "payout_1234.csv".
    return QStringLiteral("payout_%1.csv").arg(nowMs);
}

std::variant<PayoutCsv, PayoutDialog> payoutOutcome(const BackendReply& reply, qint64 nowMs)
{
    // A transport failure or a non-object body gives an error dialog with the reply's failure
    // text.
    if (!reply.arrived() || !reply.isObject())
        return errorDialog(reply.failureText());

    // Not done: a null error gives the generic message, a non-string error a TypeError dialog, and
    // a string error is shown as sent.
    if (!reply.isDone(DoneTest::Status200AndSuccess)) {
        const auto& error = reply.value("error");
        if (error.is_null())
            return PayoutDialog{Notice::Error, QStringLiteral("Failed"), QStringLiteral("Something went wrong")};
        if (!error.is_string())
            return errorDialog(notTextFailure("error"));
        return PayoutDialog{Notice::Error, QStringLiteral("Failed"), reply.text("error")};
    }

    const auto& content = reply.value("csvContent");
    const auto& fileName = reply.value("csvFileName");
    // Types are checked before content, so a wrong-typed field is an error rather than the "no
    // CSV" warning; null passes as missing.
    if (!content.is_null() && !content.is_string())
        return errorDialog(notTextFailure("csvContent"));
    if (!fileName.is_null() && !fileName.is_string())
        return errorDialog(notTextFailure("csvFileName"));
    // Missing or empty content is only a warning: the payout still counts as sent.
    if (!content.is_string() || content.get_ref<const std::string&>().empty())
        return PayoutDialog{Notice::Warning, QStringLiteral("Payout Submitted"),
                            QStringLiteral("Payout sent successfully, but no CSV available.")};
    // The name chooses the file only, never the folder: one that is not a plain name is
    // treated as missing.
    QString name = reply.text("csvFileName");
    // A missing name, or one isPlainFileName rejects, is replaced by the timestamped default.
    if (!isPlainFileName(name))
        name = defaultPayoutFileName(nowMs);
    return PayoutCsv{reply.text("csvContent"), name};
}
