import QtQuick
import QtQuick.Controls
import Brevlo

// Two halves, "Stores" and "Staff"; the highlight slides to the chosen one.
Rectangle {
    id: toggle
    property string mode
    signal modeSelected(string mode)

    implicitHeight: 48
    radius: height / 2
    color: AppTheme.accentContainer

    Rectangle {
        width: toggle.width / 2 - 8
        height: toggle.height - 8
        y: 4
        x: toggle.mode === "staff" ? toggle.width / 2 + 4 : 4
        radius: height / 2
        color: AppTheme.accent
        Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: [ { "mode": "stores", "label": "Stores" }, { "mode": "staff", "label": "Staff" } ]
            MouseArea {
                required property var modelData
                objectName: modelData.mode + "Toggle"
                width: toggle.width / 2
                height: toggle.height
                onClicked: toggle.modeSelected(modelData.mode)
                PlainLabel {
                    anchors.centerIn: parent
                    text: modelData.label
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    color: toggle.mode === modelData.mode ? AppTheme.accentText : AppTheme.accentContainerText
                }
            }
        }
    }
}
