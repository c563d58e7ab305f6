/*
 * Keeps a Qt message handler installed while at least one DebugCapture lives, and copies each
 * message into every live capture before passing it on to the handler that was there before the
 * first capture. g_lock guards the capture list, each capture's messages and the saved handler, so
 * readers on other threads see whole lists. The first capture installs the handler and the last
 * one restores the saved one.
 */
#include "debug_capture.h"

#include <QMutex>
#include <QtGlobal>

namespace {

// A plain QMutex is not recursive, so nothing done while holding it may log, or capture would lock
// it a second time.
QMutex g_lock;
QList<DebugCapture*> g_captures;
QtMessageHandler g_previous = nullptr;

} // namespace

// The caller must hold g_lock. This sits outside the anonymous namespace so that it matches the
// friend declared at global scope.
void appendToCaptures(QtMsgType type, const QString& message)
{
    for (DebugCapture* capture : std::as_const(g_captures))
        capture->m_messages.append({type, message});
}

namespace {

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler previous;
    {
        QMutexLocker lock(&g_lock);
        appendToCaptures(type, message);
        // The handler is copied under the lock and called after it is released, so the chained
        // handler runs without g_lock held.
        previous = g_previous;
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

DebugCapture::DebugCapture()
{
    QMutexLocker lock(&g_lock);
    // Nested captures reuse the handler already installed.
    if (g_captures.isEmpty())
        g_previous = qInstallMessageHandler(capture);
    g_captures.append(this);
}

DebugCapture::~DebugCapture()
{
    QMutexLocker lock(&g_lock);
    g_captures.removeOne(this);
    if (g_captures.isEmpty())
        qInstallMessageHandler(g_previous);
}

QStringList DebugCapture::lines() const
{
    // Every string starts with the empty prefix, so this returns every debug-level line.
    return linesStartingWith(QString());
}

QStringList DebugCapture::linesStartingWith(const QString& prefix) const
{
    QMutexLocker lock(&g_lock);
    QStringList lines;
    for (const Message& message : m_messages) {
        if (message.type == QtDebugMsg && message.text.startsWith(prefix))
            lines.append(message.text);
    }
    return lines;
}

QStringList DebugCapture::messages() const
{
    QMutexLocker lock(&g_lock);
    QStringList texts;
    for (const Message& message : m_messages)
        texts.append(message.text);
    return texts;
}

void DebugCapture::clear()
{
    QMutexLocker lock(&g_lock);
    m_messages.clear();
}
