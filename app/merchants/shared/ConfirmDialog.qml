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
    KeyContract.initialFocus: messageLabel
    onAboutToShow: passingKeys = false

    function confirm() {
        close()
        confirmed()
    }

    // Escape is no; Enter is yes.
    contentItem: PlainLabel {
        id: messageLabel
        objectName: "confirmDialogMessage"
        focus: true
        Keys.onPressed: (event) => {
            const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
            if (dialog.passingKeys) {
                if (enter || event.text.length > 0)
                    dialog.scanned(enter ? "" : event.text)
                event.accepted = true
            } else if (enter) {
                dialog.confirm()
                event.accepted = true
            } else if (dialog.scanMeansNo && event.text.length > 0 && event.text.charCodeAt(0) > 32) {
                dialog.passingKeys = true
                dialog.close()
                dialog.scanned(event.text)
                event.accepted = true
            }
        }
        wrapMode: Text.WordWrap
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.surfaceText
    }
    footer: DialogButtonBox {
        Button {
            objectName: "confirmDialogCancel"
            text: "Cancel"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "confirmDialogAccept"
            text: dialog.acceptText
            flat: true
            onClicked: dialog.confirm()
        }
    }
}
