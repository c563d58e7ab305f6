#include "web_view_plugin.h"

#include <QCoreApplication>
#include <QQuickWindow>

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
    // What QtWebEngine needs of the application object, without loading it: the web engine is
    // loaded with the first screen that imports it, and finds the shared OpenGL context that the
    // application object made because of this attribute.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}
