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
        codeDialog.open()
    }
    function showDeleted() { deletedDialog.open() }

    Dialog {
        id: confirmDialog
        objectName: "deleteConfirmDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(Math.max(parent.width - 48, 280), 460)
        modal: true
        title: "Delete Account"
        contentItem: PlainLabel {
            wrapMode: Text.Wrap
            text: "This will permanently delete your account, stores and merchant records. \n This action cannot be undone. \n We will send an OTP to confirm account deletion."
        }
        footer: DialogButtonBox {
            Button {
                objectName: "deleteCancelButton"
                text: "Cancel"
                flat: true
                onClicked: confirmDialog.close()
            }
            Button {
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
        TextField {
            id: codeField
            objectName: "otpField"
            width: codeDialog.availableWidth
            placeholderText: "6-digit code"
            inputMethodHints: Qt.ImhDigitsOnly
        }
        footer: DialogButtonBox {
            Button {
                objectName: "otpCancelButton"
                text: "Cancel"
                flat: true
                onClicked: codeDialog.close()
            }
            Button {
                objectName: "otpConfirmButton"
                text: "Confirm"
                flat: true
                onClicked: {
                    const code = codeField.text
                    codeDialog.close()
                    deletion.codeEntered(deletion.uid, code)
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
        onClosed: deletion.deletedClosed()
        PlainLabel {
            objectName: "accountDeletedText"
            width: deletedDialog.availableWidth
            wrapMode: Text.Wrap
            text: "Your account has been permanently deleted."
        }
    }
}
