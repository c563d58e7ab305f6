import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// A button's content: an icon and a bold label, centred, in one colour.
RowLayout {
    id: content
    property string iconName
    property string label
    property color colour: AppTheme.accentText

    spacing: AppTheme.spacingMedium
    Item { Layout.fillWidth: true }
    MaterialIcon { name: content.iconName; color: content.colour; size: 20 }
    PlainLabel { text: content.label; color: content.colour; font.pixelSize: AppTheme.fontBody; font.bold: true }
    Item { Layout.fillWidth: true }
}
