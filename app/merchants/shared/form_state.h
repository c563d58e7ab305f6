#pragma once

#include "screen_state.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// A form that sends a request: the screen's state and an inline error message.
class FormState : public ScreenState {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    using ScreenState::ScreenState;

    [[nodiscard]] QString errorMessage() const
    {
        return m_errorMessage;
    }

signals:
    void errorMessageChanged();

protected:
    void setErrorMessage(const QString& message);

private:
    QString m_errorMessage;
};
