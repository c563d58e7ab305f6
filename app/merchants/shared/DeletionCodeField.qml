import QtQuick
import QtQuick.Controls
import Brevlo

// The six-digit code that confirms a deletion, centred in large type. The "000000" hint is drawn
// here: the style hides a centred field's own hint while it has focus, and these fields open focused.
TextField {
    id: field
    maximumLength: 6
    horizontalAlignment: TextInput.AlignHCenter
    inputMethodHints: Qt.ImhDigitsOnly
    font.pixelSize: AppTheme.fontDisplay
    font.bold: true
    font.letterSpacing: 8

    PlainLabel {
        objectName: "codeHint"
        x: field.leftPadding
        y: field.topPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height - field.topPadding - field.bottomPadding
        visible: field.length === 0 && field.preeditText === ""
        text: "000000"
        font: field.font
        color: field.placeholderTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: field.verticalAlignment
        elide: Text.ElideRight
    }
}
