/*
 * Builds the refusal window from inline QML held in the code, then blocks in a local event loop
 * until the user hides it. canShowWindows lets callers skip this on platforms that have no real
 * display.
 */
#include "start_refusal.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

namespace {

// Plain Qt Quick, so that nothing of the module that refuses to start is needed to say so.
const char kRefusalWindow[] = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    id: box
    objectName: "startRefusal"
    required property string problem
    title: "brevlo"
    width: 480
    height: Math.max(200, content.implicitHeight + 48)
    flags: Qt.Dialog
    visible: true

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16
        Label {
            text: "brevlo cannot start"
            font.bold: true
            font.pixelSize: 18
        }
        Label {
            objectName: "startRefusalText"
            Layout.fillWidth: true
            text: box.problem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "startRefusalClose"
            Layout.alignment: Qt.AlignRight
            text: "Close"
            focus: true
            onClicked: box.close()
            Keys.onReturnPressed: box.close()
            Keys.onEscapePressed: box.close()
        }
    }
}
)";

} // namespace

bool canShowWindows()
{
    const QString platform = QGuiApplication::platformName();
    // Any other platform name counts as a real display.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void showStartRefusal(const QString& problem)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The URL only names the inline source; the QML text itself comes from kRefusalWindow.
    component.setData(kRefusalWindow, QUrl(QStringLiteral("qrc:/start_refusal.qml")));
    // problem is a required property, so it has to be supplied at creation. made owns the window
    // and destroys it on return.
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("problem"), problem}}));
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    // If creation fails or the root is not a window, nothing is shown and the call returns at
    // once.
    if (!window)
        return;
    QEventLoop loop;
    // Closing the window hides it, and the visibility change to false ends the loop.
    QObject::connect(window, &QWindow::visibleChanged, &loop, [&loop](bool visible) {
        if (!visible)
            loop.quit();
    });
    // The loop is entered only when the window is visible, because a hidden window would never
    // emit the change that quits it.
    if (window->isVisible())
        loop.exec();
}
