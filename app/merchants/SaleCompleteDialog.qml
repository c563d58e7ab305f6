import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The sale went through; DONE makes way for the next shopper.
Popup {
    id: dialog
    objectName: "saleCompleteDialog"

    readonly property color green: "#2E7D32"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 440)
    z: 1
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 24
    background: Rectangle { radius: 20; color: "white" }

    contentItem: ColumnLayout {
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 96; height: 96; radius: 48
            color: "#E8F5E9"
            MaterialIcon { anchors.centerIn: parent; name: "check_circle"; color: dialog.green; size: 72 }
        }
        PlainLabel {
            objectName: "saleCompleteTitle"
            Layout.fillWidth: true
            text: "Sale Completed"
            color: dialog.green
            font.pixelSize: 22
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        PlainLabel {
            objectName: "saleCompleteMessage"
            Layout.fillWidth: true
            text: "All items were verified successfully.\n\nThe sale has been completed."
            font.pixelSize: 15
            color: AppTheme.surfaceText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Button {
            objectName: "saleCompleteDoneButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.preferredHeight: 50
            text: "DONE"
            highlighted: true
            Material.accent: dialog.green
            font.bold: true
            onClicked: dialog.close()
        }
    }
}
