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
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 440)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: messageLabel.forceActiveFocus()

    function confirm() {
        close()
        confirmed()
    }

    // Escape is no; Enter is yes.
    contentItem: PlainLabel {
        id: messageLabel
        objectName: "confirmDialogMessage"
        focus: true
        Keys.onReturnPressed: dialog.confirm()
        Keys.onEnterPressed: dialog.confirm()
        wrapMode: Text.WordWrap
        font.pixelSize: 15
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
