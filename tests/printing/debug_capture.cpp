/*
 * Installs a process-wide Qt message handler for the object's lifetime that records debug-level
 * messages in one shared list and passes every message on to the handler it replaced.
 */
#include "debug_capture.h"

#include <QtGlobal>

namespace {

QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        g_lines.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

DebugCapture::DebugCapture()
{
    g_lines.clear();
    g_previous = qInstallMessageHandler(capture);
}

DebugCapture::~DebugCapture()
{
    qInstallMessageHandler(g_previous);
}

QStringList DebugCapture::lines() const
{
    return g_lines;
}
