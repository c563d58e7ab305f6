import QtQuick

// Scrolls whatever holds the control the keyboard moved the focus to until it is in view: Tab can
// reach a row below the fold, and its ring would be drawn outside the screen.
QtObject {
    property Item target
    readonly property real margin: AppTheme.spacingLarge

    onTargetChanged: if (target !== null) reveal(target)

    // Every flickable around it, innermost first, so nested lists show it too.
    function reveal(item) {
        for (let holder = item.parent; holder !== null; holder = holder.parent) {
            if (holder.contentY === undefined || holder.flickableDirection === undefined)
                continue
            const box = item.mapToItem(holder.contentItem, 0, 0, item.width, item.height)
            holder.contentY = shifted(holder.contentY, holder.height, box.y, box.height,
                                      holder.originY, holder.contentHeight)
            holder.contentX = shifted(holder.contentX, holder.width, box.x, box.width,
                                      holder.originX, holder.contentWidth)
        }
    }

    // The least move of a view at `start`, `length` long, that shows [from, from + size).
    function shifted(start, length, from, size, origin, content) {
        let next = start
        if (from + size + margin > start + length)
            next = from + size + margin - length
        if (from - margin < next)
            next = from - margin
        return Math.max(origin, Math.min(next, origin + Math.max(0, content - length)))
    }
}
