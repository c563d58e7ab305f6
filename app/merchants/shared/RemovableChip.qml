import QtQuick
import QtQuick.Layouts
import Brevlo

// A chip with a label and an "x" that asks for its removal; the "x" is a Tab stop of its own.
Rectangle {
    id: chip
    property string text
    // The "x"'s object name.
    property string removeName
    signal removeRequested()

    implicitWidth: chipRow.implicitWidth + 24
    implicitHeight: 32
    radius: AppTheme.radiusXLarge
    color: AppTheme.accentContainer
    border.color: AppTheme.accentOutline

    RowLayout {
        id: chipRow
        anchors.centerIn: parent
        spacing: AppTheme.spacingSmall
        PlainLabel { text: chip.text; color: AppTheme.accentDark }
        KeyDelegate {
            objectName: chip.removeName
            implicitWidth: 24
            implicitHeight: 24
            padding: 0
            // Shapes the focus ring only.
            background: Rectangle { color: "transparent"; radius: width / 2 }
            contentItem: MaterialIcon { name: "close"; size: 16; color: AppTheme.accentDark }
            onClicked: chip.removeRequested()
            Accessible.name: "Remove"
        }
    }
}
