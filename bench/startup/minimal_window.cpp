// The yardstick of the start-up benchmark: the smallest Qt Quick Controls window, a label in an
// application window of the program's size, started the same way as the program.

#include "first_frame_report.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            x: 10; y: 10; width: 1280; height: 720; visible: true
            Label { anchors.centerIn: parent; text: "Hello" }
        })");
    if (engine.rootObjects().isEmpty())
        return 1;
    reportFirstFrame(qobject_cast<QQuickWindow*>(engine.rootObjects().first()));
    return application.exec();
}
