import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The outcome of a payout request; OK, Enter or Escape closes it.
Popup {
    id: dialog
    objectName: "payoutResultDialog"

    property int kind: Notice.Error
    property string title
    property string message
    readonly property color tint: NoticeStyle.colourOf(kind)

    function show(kindOfResult, titleText, messageText) {
        kind = kindOfResult
        title = titleText
        message = messageText
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 420)
    modal: true
    closePolicy: Popup.NoAutoClose
    KeyContract.initialFocus: okButton
    padding: AppTheme.spacingXXLarge
    background: Rectangle { radius: AppTheme.radiusXXLarge; color: AppTheme.surface }

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingLarge
        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: NoticeStyle.iconOf(dialog.kind)
            color: dialog.tint
            size: 64
        }
        PlainLabel {
            objectName: "payoutResultTitle"
            Layout.fillWidth: true
            text: dialog.title
            font.pixelSize: AppTheme.fontTitle
            font.bold: true
            color: AppTheme.surfaceText
            horizontalAlignment: Text.AlignHCenter
        }
        PlainLabel {
            objectName: "payoutResultMessage"
            Layout.fillWidth: true
            text: dialog.message
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.grey
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Button {
            id: okButton
            objectName: "payoutResultOkButton"
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingMedium
            Layout.preferredHeight: 50
            text: "OK"
            highlighted: true
            Material.accent: dialog.tint
            font.bold: true
            onClicked: dialog.close()
        }
    }
}
