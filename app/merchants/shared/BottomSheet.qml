import QtQuick
import QtQuick.Controls
import Brevlo

// A modal sheet rising from the bottom, 85 percent of the screen's height, rounded on top.
// Its content lives only while it is open.
Popup {
    id: sheet

    property Component content

    parent: Overlay.overlay
    x: 0
    y: parent.height - height
    width: parent.width
    height: parent.height * 0.85
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    KeyContract.initialFocus: contentItem.item
    background: Rectangle {
        color: AppTheme.surface
        radius: AppTheme.radiusXXLarge
        // Square corners at the bottom.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 24; color: AppTheme.surface }
    }
    contentItem: Loader {
        active: sheet.opened || sheet.visible
        sourceComponent: sheet.content
    }
}
