import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The account deletion's dialogs: confirm, type the mailed code, and the farewell.
Item {
    id: deletion

    signal sendCode(string uid)
    signal codeEntered(string uid, string code)
    signal deletedClosed()

    property string uid

    function confirm(forUid) {
        uid = forUid
        confirmDialog.open()
    }
    function askForCode(forUid) {
        uid = forUid
        codeField.text = ""
        codeError.text = ""
        codeDialog.checking = false
        codeDialog.open()
    }
    // A wrong code keeps the dialog, so the mailed code can be typed again.
    function refuseCode(message) {
        codeDialog.checking = false
        codeError.text = message
        codeField.selectAll()
        codeField.forceActiveFocus()
    }
    function showDeleted() {
        codeDialog.close()
        deletedDialog.open()
    }

    Dialog {
        id: confirmDialog
        objectName: "deleteConfirmDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(Math.max(parent.width - 48, 280), 460)
        modal: true
        title: "Delete Account"
        KeyContract.onEnter: sendOtpButton.clicked()
        // Enter answers the question, so the ring starts where Enter acts.
        KeyContract.initialFocus: sendOtpButton
        contentItem: PlainLabel {
            objectName: "deleteConfirmText"
            wrapMode: Text.Wrap
            text: "This will permanently delete your account, stores and merchant records.\nThis action cannot be undone.\nWe will send an OTP to confirm account deletion."
        }
        footer: DialogButtonBox {
            Button {
                objectName: "deleteCancelButton"
                text: "Cancel"
                flat: true
                onClicked: confirmDialog.close()
            }
            Button {
                id: sendOtpButton
                objectName: "sendOtpButton"
                text: "Send OTP"
                flat: true
                Material.foreground: AppTheme.danger
                onClicked: {
                    confirmDialog.close()
                    deletion.sendCode(deletion.uid)
                }
            }
        }
    }

    Dialog {
        id: codeDialog
        objectName: "otpDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(Math.max(parent.width - 48, 280), 400)
        modal: true
        title: "Enter OTP"
        property bool checking: false
        KeyContract.initialFocus: codeField
        KeyContract.onEnter: confirmButton.clicked()
        ColumnLayout {
            width: codeDialog.availableWidth
            TextField {
                id: codeField
                objectName: "otpField"
                Layout.fillWidth: true
                placeholderText: "6-digit code"
                inputMethodHints: Qt.ImhDigitsOnly
                onTextEdited: codeError.text = ""
            }
            PlainLabel {
                id: codeError
                objectName: "otpError"
                Layout.fillWidth: true
                visible: text !== ""
                wrapMode: Text.Wrap
                color: AppTheme.danger
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "otpCancelButton"
                text: "Cancel"
                flat: true
                onClicked: codeDialog.close()
            }
            Button {
                id: confirmButton
                objectName: "otpConfirmButton"
                text: "Confirm"
                flat: true
                enabled: !codeDialog.checking
                onClicked: {
                    codeDialog.checking = true
                    deletion.codeEntered(deletion.uid, codeField.text)
                }
            }
        }
    }

    Dialog {
        id: deletedDialog
        objectName: "accountDeletedDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(Math.max(parent.width - 48, 280), 400)
        modal: true
        title: "Account Deleted"
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        KeyContract.onEnter: close()
        onClosed: deletion.deletedClosed()
        PlainLabel {
            objectName: "accountDeletedText"
            width: deletedDialog.availableWidth
            wrapMode: Text.Wrap
            text: "Your account has been permanently deleted."
        }
    }
}
