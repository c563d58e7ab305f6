import QtQuick

// One ring around whichever control the keyboard has moved the focus to, over the screens and
// their popups. Custom backgrounds and tool buttons show no focus of their own, so the shell draws
// it once for all of them. Text fields are left out: they show their caret and accent line.
Item {
    id: ring
    objectName: "focusRing"

    // The control with keyboard focus (Tab, Backtab, a shortcut), else null.
    readonly property Item target: {
        const item = Window.activeFocusItem
        return item !== null && item.visualFocus === true && item.visible ? item : null
    }
    readonly property int outset: AppTheme.focusRingWidth + 1

    // The shell makes it a child of the window's content item; this puts it over the overlay
    // (z 1000001), where popups live.
    z: 1000002
    visible: target !== null
    enabled: false

    // The control moves with its screen, its list or its popup: follow it on every frame drawn.
    function follow() {
        if (target === null || parent === null)
            return
        const box = target.mapToItem(parent, 0, 0, target.width, target.height)
        x = box.x - outset
        y = box.y - outset
        width = box.width + 2 * outset
        height = box.height + 2 * outset
    }
    onTargetChanged: follow()
    Connections {
        target: ring.Window.window
        function onAfterAnimating() { ring.follow() }
    }

    Rectangle {
        objectName: "focusRingOutline"
        anchors.fill: parent
        radius: ring.target !== null && ring.target.background && ring.target.background.radius > 0
                ? ring.target.background.radius + ring.outset : AppTheme.radiusSmall
        color: "transparent"
        border.color: AppTheme.focusRing
        border.width: AppTheme.focusRingWidth

        Rectangle {
            anchors.fill: parent
            anchors.margins: AppTheme.focusRingWidth
            radius: Math.max(0, parent.radius - AppTheme.focusRingWidth)
            color: "transparent"
            border.color: AppTheme.focusHalo
            border.width: 1
        }
    }
}
