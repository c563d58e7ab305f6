#pragma once

#include "screen_state.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// A form that sends a request: the screen's state and an inline error message.
class FormState : public ScreenState {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    using ScreenState::ScreenState;

    [[nodiscard]] QString problem() const
    {
        return m_problem;
    }

signals:
    void problemChanged();

protected:
    void setProblem(const QString& message);

private:
    QString m_problem;
};
