import QtQuick
import QtQuick.Controls

// A short message at the bottom of a screen, for four seconds.
Popup {
    id: bar
    objectName: "snackBar"

    property string message
    property color color: AppTheme.inverseSurface

    function show(text) {
        message = text
        open()
        timer.restart()
    }

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: parent.height - height - 24
    width: Math.min(parent.width - 48, 560)
    padding: AppTheme.spacingXLarge
    modal: false
    closePolicy: Popup.NoAutoClose
    background: Rectangle { radius: AppTheme.radiusSmall; color: bar.color }
    contentItem: PlainLabel {
        objectName: "snackBarText"
        text: bar.message
        color: AppTheme.accentText
        wrapMode: Text.WordWrap
        font.pixelSize: AppTheme.fontSmall
    }

    Timer {
        id: timer
        interval: 4000
        onTriggered: bar.close()
    }
}
