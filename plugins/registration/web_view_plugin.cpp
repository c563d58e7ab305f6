#include "web_view_plugin.h"

#include <QCoreApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

void prepareWebViewPlugin()
{
#ifdef Q_OS_UNIX
    // Chromium refuses to start its sandbox as root; the browser then runs without one.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
}
