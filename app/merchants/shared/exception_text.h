#pragma once

#include <QString>

// A failure as the screens show it: "Exception: " and what went wrong.
inline QString exceptionText(const QString& detail)
{
    return QStringLiteral("Exception: ") + detail;
}
