import QtQuick

// One glyph of the Material icon font, named by its ligature ("storefront", "security", ...).
PlainText {
    property string name
    property real size: 24

    text: name
    font.family: AppTheme.iconFont
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
