import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// The owner console's greeting: the business's initials (the way to the account menu), its
// name and the name of the owner's own store.
Pane {
    id: header
    property string initials
    property string storeName
    property string ownerName
    signal avatarClicked()

    padding: AppTheme.spacingXLarge
    background: Rectangle {
        radius: AppTheme.radiusXLarge
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: AppTheme.accentLight }
            GradientStop { position: 1.0; color: AppTheme.accent }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: AppTheme.spacingXLarge
        RoundButton {
            objectName: "avatarButton"
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            Accessible.name: "Account"
            onClicked: header.avatarClicked()
            background: Rectangle { radius: width / 2; color: AppTheme.surface }
            contentItem: PlainLabel {
                objectName: "avatarInitials"
                text: header.initials
                font.pixelSize: AppTheme.fontHeadline
                font.bold: true
                color: AppTheme.accentDark
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingTiny
            PlainLabel { text: "Welcome Back 👋"; color: AppTheme.accentContainer; font.pixelSize: AppTheme.fontSmall }
            PlainLabel {
                objectName: "headerStoreName"
                Layout.fillWidth: true
                text: header.storeName
                color: AppTheme.accentText
                font.pixelSize: AppTheme.fontHeadline
                font.bold: true
                elide: Text.ElideRight
            }
            PlainLabel {
                objectName: "headerOwnerName"
                Layout.fillWidth: true
                visible: header.ownerName !== ""
                text: header.ownerName
                color: AppTheme.accentText
                font.pixelSize: AppTheme.fontBody
                elide: Text.ElideRight
            }
        }
    }
}
