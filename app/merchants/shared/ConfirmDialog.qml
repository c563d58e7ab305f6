import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// A yes-or-no question; tapping outside counts as no.
Dialog {
    id: dialog

    property alias message: messageLabel.text
    property string acceptText: "OK"
    // Asked at a counter with a scanner: a code scanned while the question is open is a no, and
    // its keys (Enter too, as "") go on through scanned(), so the scanner never answers yes.
    property bool scanMeansNo: false
    property bool passingKeys: false
    signal confirmed()
    signal scanned(string text)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 440)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Escape is no; the answer rung as it opens, the default, is yes.
    KeyContract.initialFocus: acceptButton
    KeyContract.onEnter: confirm()
    onAboutToShow: passingKeys = false

    function confirm() {
        close()
        confirmed()
    }

    // Keys the buttons leave: the characters of a scan.
    function keyPressed(event) {
        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        if (passingKeys) {
            if (enter || event.text.length > 0)
                scanned(enter ? "" : event.text)
            event.accepted = true
        } else if (scanMeansNo && event.text.length > 0 && event.text.charCodeAt(0) > 32) {
            passingKeys = true
            close()
            scanned(event.text)
            event.accepted = true
        }
    }

    contentItem: PlainLabel {
        id: messageLabel
        objectName: "confirmDialogMessage"
        wrapMode: Text.WordWrap
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.surfaceText
    }
    footer: DialogButtonBox {
        Keys.onPressed: event => dialog.keyPressed(event)
        Button {
            objectName: "confirmDialogCancel"
            text: "Cancel"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            id: acceptButton
            objectName: "confirmDialogAccept"
            text: dialog.acceptText
            flat: true
            onClicked: dialog.confirm()
        }
    }
}
