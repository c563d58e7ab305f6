#pragma once

#include <QDebug>
#include <QString>

// Diagnostics are plain lines on the debug output; never pass a secret here.
inline void debugLine(const QString& line)
{
    qDebug().noquote() << line;
}
