#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Whole seconds something has been waiting, counted up once a second while it runs; 0 when
// nothing waits.
class ElapsedSeconds : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the screen that waits")
    Q_PROPERTY(int seconds READ seconds NOTIFY changed)

public:
    explicit ElapsedSeconds(QObject* parent = nullptr);

    [[nodiscard]] int seconds() const
    {
        return m_seconds;
    }
    void start();
    void stop();

signals:
    void changed();

private:
    void tick();

    QElapsedTimer m_clock;
    QTimer m_tick;
    int m_seconds = 0;
};
