/*
 * The lambda holds the shared connection and disconnects itself, so only the first swapped frame
 * prints the line.
 */
#include "first_frame_report.h"

#include <QQuickWindow>

#include <cstdio>
#include <memory>

void reportFirstFrame(QQuickWindow* window)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
        QObject::disconnect(*connection);
        std::fputs("first-frame\n", stdout);
        std::fflush(stdout);
    });
}
