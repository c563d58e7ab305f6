#pragma once

#include <QStringList>

// Collects what is written to the debug output while it lives, from any thread, and passes every message
// on to the handler that was there before. Captures may nest; each sees what was written in its lifetime.
// Make one once the test run has begun (initTestCase or later): QtTest puts its own handler in place then.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    // The qDebug lines.
    [[nodiscard]] QStringList lines() const;
    // The qDebug lines that begin with the prefix.
    [[nodiscard]] QStringList linesStartingWith(const QString& prefix) const;
    // Every message, of any level (warnings from QML, say).
    [[nodiscard]] QStringList messages() const;
    void clear();

private:
    friend void appendToCaptures(QtMsgType type, const QString& message);

    struct Message {
        QtMsgType type;
        QString text;
    };
    QList<Message> m_messages;
};
