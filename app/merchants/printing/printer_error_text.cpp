#include "printer_error_text.h"

QString printerErrorText(const QString& error)
{
    if (error.startsWith(QStringLiteral("cannot reach the print spooler")))
        return QStringLiteral("The computer's print service is not running or cannot be reached. "
                              "Start it, or restart the computer, then try again.");
    return error;
}
