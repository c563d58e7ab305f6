import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// A title, a text and one button that closes it.
Dialog {
    id: dialog
    objectName: "messageDialog"

    function show(title, text, button) {
        dialog.title = title
        message.text = text
        closeButton.text = button
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Math.max(parent.width - 48, 280), 440)
    modal: true
    KeyContract.initialFocus: closeButton

    PlainLabel {
        id: message
        objectName: "messageDialogText"
        width: dialog.availableWidth
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        Button {
            id: closeButton
            objectName: "messageDialogButton"
            flat: true
            onClicked: dialog.close()
        }
    }
}
