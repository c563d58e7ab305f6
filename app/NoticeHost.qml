import QtQuick
import QtQuick.Controls
import Brevlo

// Shows every notice the screens send: a snack bar, or a dialog of its own for each, coloured by
// its kind.
Item {
    id: host

    // The screen on top: one with a bar along its bottom names its height as noticeInset, and the
    // snack bar stays above it so the bar stays usable.
    property Item screen
    readonly property real bottomInset: screen && screen.noticeInset !== undefined ? screen.noticeInset : 0

    Connections {
        target: Notices
        function onRequested(kind, presentation, title, text, button) {
            if (presentation === Notice.Dialog) {
                const dialog = dialogComponent.createObject(host, {
                    iconName: NoticeStyle.iconOf(kind), colour: NoticeStyle.colourOf(kind),
                    heading: title, message: text, buttonText: button
                })
                dialog.closed.connect(dialog.destroy)
                dialog.open()
            } else {
                snackBar.color = NoticeStyle.colourOf(kind)
                snackBar.show(title === "" ? text : title + ": " + text)
            }
        }
    }

    SnackBar {
        id: snackBar
        objectName: "noticeSnackBar"
        y: parent.height - height - 24 - host.bottomInset
    }
    Component { id: dialogComponent; NoticeDialog { objectName: "noticeDialog" } }
}
