import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo
import "../shared/dialog_keys.js" as DialogKeys

// The sale went through; DONE, Enter or Escape makes way for the next shopper, and so does the
// scan of the next token, which goes on to the token field.
Popup {
    id: dialog
    objectName: "saleCompleteDialog"

    // Why the receipt was not printed; empty when it was.
    property string receiptProblem
    property bool reprinting: false
    // Takes the keys of a scan that closed the dialog ("" for Enter).
    property var passOn: text => {}
    property bool passingKeys: false
    signal reprintRequested()


    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 440)
    z: 1
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: AppTheme.spacingXXLarge
    background: Rectangle { radius: AppTheme.radiusXXLarge; color: AppTheme.surface }
    onAboutToShow: passingKeys = false
    // Its default answer rung, as if tabbed to; the keys it leaves reach the content.
    onOpened: doneButton.forceActiveFocus(Qt.TabFocusReason)

    contentItem: ColumnLayout {
        id: content
        spacing: AppTheme.spacingLarge
        focus: true
        Keys.onPressed: event => DialogKeys.handle(event, dialog, dialog.passOn)

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 96; height: 96; radius: width / 2
            color: AppTheme.successContainer
            MaterialIcon { anchors.centerIn: parent; name: "check_circle"; color: AppTheme.success; size: 72 }
        }
        PlainLabel {
            objectName: "saleCompleteTitle"
            Layout.fillWidth: true
            text: "Sale Completed"
            color: AppTheme.success
            font.pixelSize: AppTheme.fontHeadline
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        PlainLabel {
            objectName: "saleCompleteMessage"
            Layout.fillWidth: true
            text: "All items were verified successfully.\n\nThe sale has been completed."
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.surfaceText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Rectangle {
            objectName: "receiptFailureBox"
            Layout.fillWidth: true
            visible: dialog.receiptProblem !== ""
            implicitHeight: receiptColumn.implicitHeight + 24
            radius: AppTheme.radiusLarge
            color: AppTheme.dangerContainer
            border.color: AppTheme.dangerOutline
            ColumnLayout {
                id: receiptColumn
                anchors.fill: parent
                anchors.margins: AppTheme.spacingLarge
                spacing: AppTheme.spacingMedium
                RowLayout {
                    spacing: AppTheme.spacingMedium
                    MaterialIcon { name: "print_disabled"; color: AppTheme.danger; size: 22 }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: "The receipt was not printed."
                        color: AppTheme.danger
                        font.bold: true
                        wrapMode: Text.WordWrap
                    }
                }
                PlainLabel {
                    objectName: "receiptFailureText"
                    Layout.fillWidth: true
                    text: dialog.receiptProblem
                    color: AppTheme.surfaceText
                    wrapMode: Text.WordWrap
                }
                Button {
                    objectName: "reprintReceiptButton"
                    Layout.fillWidth: true
                    enabled: !dialog.reprinting
                    text: dialog.reprinting ? "PRINTING..." : "PRINT AGAIN"
                    font.bold: true
                    onClicked: dialog.reprintRequested()
                }
            }
        }
        Button {
            id: doneButton
            objectName: "saleCompleteDoneButton"
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingMedium
            Layout.preferredHeight: 50
            text: "DONE"
            highlighted: true
            Material.accent: AppTheme.success
            font.bold: true
            onClicked: dialog.close()
        }
    }
}
