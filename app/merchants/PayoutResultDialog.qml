import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The outcome of a payout request; OK, Enter or Escape closes it.
Popup {
    id: dialog
    objectName: "payoutResultDialog"

    property string colourName
    property string title
    property string message
    readonly property color tint: colourName === "green" ? AppTheme.success
                                : colourName === "orange" ? AppTheme.warning : AppTheme.danger

    function show(colour, titleText, messageText) {
        colourName = colour
        title = titleText
        message = messageText
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 420)
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: AppTheme.spacingXXLarge
    background: Rectangle { radius: AppTheme.radiusXXLarge; color: AppTheme.surface }
    onOpened: content.forceActiveFocus()

    contentItem: ColumnLayout {
        id: content
        spacing: AppTheme.spacingLarge
        focus: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Escape) {
                dialog.close()
                event.accepted = true
            }
        }
        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: dialog.colourName === "green" ? "check_circle" : "error"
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
