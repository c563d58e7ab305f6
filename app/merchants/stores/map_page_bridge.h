#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>

// The one object a map page sees of the module: the page posts its messages here and hears the
// module's on `message`. Nothing else of the module is reachable from the page.
class MapPageBridge : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // From the page: one message as JSON text.
    Q_INVOKABLE void postMessage(const QString& json);

signals:
    // To the page.
    void message(const QString& text);
    // A page message, decoded from JSON (undefined when it is not JSON).
    void received(const QJsonValue& message);
};
