.pragma library

// Keys that reach a result dialog. Enter or Escape closes it. A character closes it too: it is
// a scanner starting the next code, so it and the keys that follow until the dialog is gone,
// Enter included, go on to the field behind through passOn(text) ("" for Enter).
function handle(event, dialog, passOn) {
    const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
    if (dialog.passingKeys) {
        if (enter || event.text.length > 0)
            passOn(enter ? "" : event.text)
        event.accepted = true
        return
    }
    if (enter || event.key === Qt.Key_Escape) {
        dialog.close()
        event.accepted = true
        return
    }
    if (event.text.length > 0 && event.text.charCodeAt(0) > 32) {
        dialog.passingKeys = true
        dialog.close()
        passOn(event.text)
        event.accepted = true
    }
}
