import QtQuick
import QtQuick.Controls

// A row, card or chip the keyboard uses as the mouse does, with Enter or Space. Among other
// controls it is a Tab stop of its own; in a KeyList the list is the stop and the arrows move
// between its rows.
ItemDelegate {
    focusPolicy: ListView.view ? Qt.NoFocus : Qt.StrongFocus
}
