import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// A dialog that only a tap on its one full-width button closes: an icon and title in its colour,
// the message, and its button ("OK" unless told).
Dialog {
    id: dialog

    property string iconName
    property string heading
    property string message
    property color colour
    property string buttonText: "OK"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 420)
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: AppTheme.spacingXXLarge
    KeyContract.initialFocus: okButton

    header: RowLayout {
        spacing: AppTheme.spacingMedium
        MaterialIcon { Layout.leftMargin: AppTheme.spacingXXLarge; Layout.topMargin: AppTheme.spacingXXLarge; name: dialog.iconName; color: dialog.colour; size: 28 }
        PlainLabel {
            Layout.topMargin: AppTheme.spacingXXLarge
            Layout.fillWidth: true
            text: dialog.heading
            font.pixelSize: AppTheme.fontHeadline
            font.bold: true
            color: AppTheme.surfaceText
        }
    }
    contentItem: PlainLabel {
        objectName: dialog.objectName + "Text"
        text: dialog.message
        wrapMode: Text.WordWrap
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.surfaceVariantText
    }
    footer: Item {
        implicitHeight: okButton.implicitHeight + 24
        Button {
            id: okButton
            objectName: dialog.objectName + "Ok"
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: AppTheme.spacingXXLarge; rightMargin: AppTheme.spacingXXLarge }
            text: dialog.buttonText
            highlighted: true
            Material.accent: dialog.colour
            onClicked: dialog.close()
        }
    }
}
