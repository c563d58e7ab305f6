/*
 * Rewrites the library error texts that staff can act on, matched by their opening words, into
 * advice. printerErrorText passes any other text through unchanged, while notConnectedText falls
 * back to a general check-the-printer message.
 */
#include "printer_error_text.h"

QString printerErrorText(const QString& error)
{
    if (error.startsWith(QStringLiteral("cannot reach the print spooler")))
        return QStringLiteral("The computer's print service is not running or cannot be reached. "
                              "Start it, or restart the computer, then try again.");
    return error;
}

QString notConnectedText(const std::optional<QString>& error)
{
    if (error && error->startsWith(QStringLiteral("the printer is paused")))
        return QStringLiteral("The printer is paused. Resume it in the computer's printer settings, then print again.");
    return QStringLiteral("The printer could not be reached. Check that it is on and connected.");
}
