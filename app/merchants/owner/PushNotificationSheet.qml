import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The owner writes a short notification for the service to send. Fields start empty at every
// opening; a tap outside closes the sheet and sends nothing.
Drawer {
    id: sheet
    objectName: "pushSheet"

    readonly property int titleLimit: 30
    readonly property int messageLimit: 85
    signal sendClicked(string title, string message)

    function openEmpty() {
        titleField.text = ""
        messageField.text = ""
        open()
    }

    edge: Qt.BottomEdge
    // Opened by the navigation bar only, never by a drag from the window's edge.
    dragMargin: 0
    width: parent ? parent.width : 0
    height: content.implicitHeight + 40
    background: Rectangle { color: AppTheme.surface; radius: AppTheme.radiusXLarge }
    KeyContract.initialFocus: titleField
    KeyContract.onEnter: sendPushButton.clicked()

    ColumnLayout {
        id: content
        width: Math.min(sheet.width - 48, 640)
        x: (sheet.width - width) / 2
        y: 12
        spacing: AppTheme.spacingLarge

        Rectangle { Layout.alignment: Qt.AlignHCenter; width: 40; height: 4; radius: height / 2; color: AppTheme.muted }
        PlainLabel { text: "Send Push Notification"; font.pixelSize: AppTheme.fontTitle; font.bold: true }

        TextField {
            id: titleField
            objectName: "pushTitleField"
            Layout.fillWidth: true
            placeholderText: "Title"
            maximumLength: sheet.titleLimit
        }
        PlainLabel {
            Layout.alignment: Qt.AlignRight
            text: titleField.length + "/" + sheet.titleLimit
            color: AppTheme.grey
            font.pixelSize: AppTheme.fontCaption
        }

        TextArea {
            id: messageField
            objectName: "pushMessageField"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(Math.max(implicitHeight, 56), 4 * 22 + 24)
            placeholderText: "Message"
            wrapMode: TextEdit.Wrap
            // A text area has no length limit of its own: the 86th character goes again.
            onTextChanged: if (length > sheet.messageLimit) {
                const position = Math.min(cursorPosition, sheet.messageLimit)
                text = text.substring(0, sheet.messageLimit)
                cursorPosition = position
            }
        }
        PlainLabel {
            Layout.alignment: Qt.AlignRight
            text: messageField.length + "/" + sheet.messageLimit
            color: AppTheme.grey
            font.pixelSize: AppTheme.fontCaption
        }

        Button {
            id: sendPushButton
            objectName: "sendPushButton"
            Layout.fillWidth: true
            text: "Send Push"
            highlighted: true
            Material.accent: AppTheme.accent
            onClicked: sheet.sendClicked(titleField.text, messageField.text)
        }
    }
}
