#pragma once

#include "screen_state.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// A screen's state bound to one store: QML sets the store id before the state starts.
class StoreBoundState : public ScreenState {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString storeId READ storeId WRITE setStoreId NOTIFY storeIdChanged)

public:
    using ScreenState::ScreenState;

    [[nodiscard]] QString storeId() const
    {
        return m_storeId;
    }
    void setStoreId(const QString& storeId);

signals:
    void storeIdChanged();

private:
    QString m_storeId;
};
