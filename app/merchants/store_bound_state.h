#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A screen's state bound to one store: QML sets the store id, and the state starts its reads once,
// when its component is complete (so with every property already set).
class StoreBoundState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString storeId READ storeId WRITE setStoreId NOTIFY storeIdChanged)

public:
    using QObject::QObject;

    QString storeId() const
    {
        return m_storeId;
    }
    void setStoreId(const QString& storeId);

    void classBegin() override { }
    void componentComplete() final;

signals:
    void storeIdChanged();

protected:
    bool started() const
    {
        return m_started;
    }
    // The first reads; runs once.
    virtual void start() = 0;

private:
    QString m_storeId;
    bool m_started = false;
};
