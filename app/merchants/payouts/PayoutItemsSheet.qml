pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// The items sold in one payout, as the payout's card had them.
Drawer {
    id: sheet
    objectName: "payoutItemsSheet"

    property var items: []

    parent: Overlay.overlay
    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: parent ? parent.height * 0.6 : 0
    modal: true
    KeyContract.initialFocus: itemsList
    // Made for one showing.
    onClosed: destroy()
    background: Rectangle { color: AppTheme.surface; radius: AppTheme.radiusXXLarge }

    ListView {
        id: itemsList
        objectName: "payoutItemsList"
        anchors.fill: parent
        anchors.margins: AppTheme.spacingXLarge
        clip: true
        model: sheet.items
        delegate: ItemDelegate {
            id: item
            required property var modelData
            width: ListView.view.width
            contentItem: ColumnLayout {
                spacing: AppTheme.spacingTiny
                PlainLabel { text: item.modelData.name; font.bold: true; color: AppTheme.surfaceText }
                PlainLabel { text: item.modelData.detail; color: AppTheme.surfaceVariantText }
            }
        }
    }
}
