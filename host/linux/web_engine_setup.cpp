#include "web_engine_setup.h"

#include <QCoreApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

void prepareEmbeddedWebView()
{
    // Chromium refuses to start its sandbox as root; the browser then runs without one.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
}
