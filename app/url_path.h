#pragma once

#include <QString>
#include <QUrl>

// The address with path appended to its own path (a service may live below a folder).
inline QUrl withAppendedPath(QUrl address, const QString& path)
{
    QString base = address.path();
    while (base.endsWith(u'/'))
        base.chop(1);
    address.setPath(base + path);
    return address;
}
