#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What every form that sends a request shows: a busy flag and an inline error message.
class FormState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    using QObject::QObject;

    bool busy() const
    {
        return m_busy;
    }
    QString errorMessage() const
    {
        return m_errorMessage;
    }

signals:
    void busyChanged();
    void errorMessageChanged();

protected:
    void setBusy(bool busy);
    void setErrorMessage(const QString& message);

private:
    bool m_busy = false;
    QString m_errorMessage;
};
