#include "map_page_bridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

void MapPageBridge::postMessage(const QString& json)
{
    // A top-level scalar is JSON too: wrap it so that every value decodes.
    QJsonParseError error;
    const QJsonDocument wrapped =
        QJsonDocument::fromJson(QByteArrayLiteral("[") + json.toUtf8() + QByteArrayLiteral("]"), &error);
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1) {
        emit received(QJsonValue(QJsonValue::Undefined));
        return;
    }
    emit received(wrapped.array().first());
}
