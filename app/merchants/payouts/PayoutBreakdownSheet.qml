pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// One payout by purchase token, read once when the sheet opens.
Drawer {
    id: sheet
    objectName: "payoutBreakdownSheet"

    property string storeId
    property string payoutId

    parent: Overlay.overlay
    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: parent ? parent.height * 0.6 : 0
    modal: true
    KeyContract.initialFocus: breakdownList
    // Made for one showing.
    onClosed: destroy()
    background: Rectangle { color: AppTheme.background; radius: AppTheme.radiusXXLarge }

    PayoutBreakdownSheetState {
        id: breakdown
        storeId: sheet.storeId
        payoutId: sheet.payoutId
    }

    BusyIndicator {
        objectName: "breakdownLoading"
        anchors.centerIn: parent
        visible: breakdown.busy
        running: breakdown.busy
    }

    PlainLabel {
        objectName: "breakdownErrorText"
        anchors.fill: parent
        anchors.margins: AppTheme.spacingXLarge
        visible: breakdown.problem !== ""
        text: breakdown.problem
        color: AppTheme.danger
        wrapMode: Text.Wrap
    }

    ListView {
        id: breakdownList
        objectName: "breakdownList"
        anchors.fill: parent
        anchors.margins: AppTheme.spacingXLarge
        visible: !breakdown.busy && breakdown.problem === ""
        clip: true
        spacing: AppTheme.spacingMedium
        model: breakdown.items
        delegate: Rectangle {
            id: row
            required property var modelData
            width: ListView.view.width
            implicitHeight: entry.implicitHeight + 24
            radius: AppTheme.radiusLarge
            color: AppTheme.surface
            border.color: AppTheme.divider
            ColumnLayout {
                id: entry
                anchors.fill: parent
                anchors.margins: AppTheme.spacingLarge
                spacing: AppTheme.spacingSmall
                PlainLabel { text: row.modelData.title; font.bold: true; color: AppTheme.surfaceText }
                PlainLabel { text: row.modelData.detail; color: AppTheme.surfaceVariantText }
            }
        }
    }
}
