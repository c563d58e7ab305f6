import QtQuick
import QtQuick.Controls

// The module's label. Texts from stores, staff, printers and the backend pass through here, so
// markup in them is shown as typed and never fetches anything.
Label {
    textFormat: Text.PlainText
}
