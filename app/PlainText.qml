import QtQuick

// A bare text item without the controls' palette, shown as typed like every text of the module.
Text {
    textFormat: Text.PlainText
}
