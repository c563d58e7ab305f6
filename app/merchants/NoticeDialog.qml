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
    padding: 24
    KeyContract.initialFocus: okButton

    header: RowLayout {
        spacing: 10
        MaterialIcon { Layout.leftMargin: 24; Layout.topMargin: 24; name: dialog.iconName; color: dialog.colour; size: 28 }
        PlainLabel {
            Layout.topMargin: 24
            Layout.fillWidth: true
            text: dialog.heading
            font.pixelSize: 22
            font.bold: true
            color: AppTheme.surfaceText
        }
    }
    contentItem: PlainLabel {
        objectName: dialog.objectName + "Text"
        text: dialog.message
        wrapMode: Text.WordWrap
        font.pixelSize: 15
        color: AppTheme.surfaceVariantText
    }
    footer: Item {
        implicitHeight: okButton.implicitHeight + 24
        Button {
            id: okButton
            objectName: dialog.objectName + "Ok"
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 24 }
            text: dialog.buttonText
            highlighted: true
            Material.accent: dialog.colour
            onClicked: dialog.close()
        }
    }
}
