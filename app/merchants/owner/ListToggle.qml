import QtQuick
import QtQuick.Controls
import Brevlo

// Two halves, "Stores" and "Staff"; the highlight slides to the chosen one.
Rectangle {
    // Not "toggle": inside the halves, which are buttons, that is their own toggle().
    id: listToggle
    property string mode
    signal modeSelected(string mode)

    implicitHeight: 48
    radius: height / 2
    color: AppTheme.accentContainer

    Rectangle {
        width: listToggle.width / 2 - 8
        height: listToggle.height - 8
        y: 4
        x: listToggle.mode === "staff" ? listToggle.width / 2 + 4 : 4
        radius: height / 2
        color: AppTheme.accent
        Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: [ { "mode": "stores", "label": "Stores" }, { "mode": "staff", "label": "Staff" } ]
            KeyDelegate {
                required property var modelData
                objectName: modelData.mode + "Toggle"
                width: listToggle.width / 2
                height: listToggle.height
                // Shapes the focus ring only: the sliding highlight is the look.
                background: Rectangle { color: "transparent"; radius: height / 2 }
                onClicked: listToggle.modeSelected(modelData.mode)
                PlainLabel {
                    anchors.centerIn: parent
                    text: modelData.label
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    color: listToggle.mode === modelData.mode ? AppTheme.accentText : AppTheme.accentContainerText
                }
            }
        }
    }
}
