import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo
import "../shared/dialog_keys.js" as DialogKeys

// What became of one item code that was not verified; CONTINUE, Enter or Escape closes it, and
// so does a scan, which goes on to the code field.
Popup {
    id: dialog
    objectName: "itemResultDialog"

    // title, message, code, and when known itemName, quantity and requiredQuantity
    property var result: ({})
    // Takes the keys of a scan that closed the dialog ("" for Enter).
    property var passOn: text => {}
    property bool passingKeys: false


    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 440)
    z: 1
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: AppTheme.spacingXXLarge
    background: Rectangle { radius: AppTheme.radiusXXLarge; color: AppTheme.surface }
    // Its default answer rung, as if tabbed to; the keys it leaves reach the content.
    onOpened: continueButton.forceActiveFocus(Qt.TabFocusReason)

    contentItem: ColumnLayout {
        id: content
        spacing: AppTheme.spacingMedium
        focus: true
        Keys.onPressed: event => DialogKeys.handle(event, dialog, dialog.passOn)

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 72; height: 72; radius: width / 2
            color: AppTheme.dangerContainer
            MaterialIcon { anchors.centerIn: parent; name: "cancel"; color: AppTheme.danger; size: 44 }
        }
        PlainLabel {
            objectName: "itemResultTitle"
            Layout.fillWidth: true
            text: dialog.result.title
            color: AppTheme.danger
            font.pixelSize: AppTheme.fontTitle
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        PlainLabel {
            objectName: "itemResultMessage"
            Layout.fillWidth: true
            text: dialog.result.message
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.surfaceText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        PlainLabel {
            objectName: "itemResultName"
            Layout.fillWidth: true
            visible: dialog.result.itemName !== undefined
            text: dialog.result.itemName ?? ""
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        PlainLabel {
            objectName: "itemResultCounts"
            Layout.fillWidth: true
            visible: dialog.result.quantity !== undefined
            text: "Verified: " + dialog.result.quantity + " / " + dialog.result.requiredQuantity
            color: AppTheme.success
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        PlainLabel {
            objectName: "itemResultCode"
            Layout.fillWidth: true
            visible: (dialog.result.code ?? "") !== ""
            text: "Code: " + dialog.result.code
            color: AppTheme.grey
            font.pixelSize: AppTheme.fontCaption
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
        }
        Button {
            id: continueButton
            objectName: "itemResultContinueButton"
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingMedium
            Layout.preferredHeight: 48
            text: "CONTINUE"
            highlighted: true
            Material.accent: AppTheme.danger
            font.bold: true
            onClicked: dialog.close()
        }
    }
}
