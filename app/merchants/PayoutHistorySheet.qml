import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The payout history of a store since the period's start, newest first.
Drawer {
    id: sheet
    objectName: "payoutHistorySheet"

    property string storeId
    property var since


    parent: Overlay.overlay
    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: parent ? parent.height * 0.85 : 0
    modal: true
    KeyContract.initialFocus: payoutList
    // Made for one showing.
    onClosed: destroy()
    background: Rectangle { color: AppTheme.background; radius: AppTheme.radiusXXLarge }

    PayoutHistorySheetState {
        id: history
        storeId: sheet.storeId
        since: sheet.since
    }

    // Over this sheet, in its window.
    function openSheet(component, properties) {
        component.createObject(sheet.contentItem, properties).open()
    }

    Component { id: itemsSheet; PayoutItemsSheet {} }
    Component { id: breakdownSheet; PayoutBreakdownSheet {} }

    BusyIndicator {
        objectName: "historyLoading"
        anchors.centerIn: parent
        visible: history.loading
        running: history.loading
    }

    PlainLabel {
        objectName: "noPayoutsText"
        anchors.centerIn: parent
        visible: !history.loading && history.payouts.count === 0
        text: "No payout records found"
        color: AppTheme.grey
        font.pixelSize: AppTheme.fontBody
    }

    ListView {
        id: payoutList
        objectName: "payoutList"
        anchors.fill: parent
        anchors.margins: AppTheme.spacingXLarge
        visible: !history.loading && history.payouts.count > 0
        clip: true
        spacing: AppTheme.spacingLarge
        model: history.payouts
        header: PlainLabel {
            text: "Payment History"
            font.pixelSize: AppTheme.fontTitle
            font.bold: true
            color: AppTheme.surfaceText
            bottomPadding: AppTheme.spacingLarge
        }
        delegate: Rectangle {
            id: card
            required property var modelData
            required property int index
            objectName: "payoutCard_" + index
            width: ListView.view.width
            implicitHeight: cardColumn.implicitHeight + 32
            radius: AppTheme.radiusXLarge
            color: AppTheme.surface
            border.color: AppTheme.divider

            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.margins: AppTheme.spacingXLarge
                spacing: AppTheme.spacingSmall

                RowLayout {
                    Layout.fillWidth: true
                    PlainLabel {
                        Layout.fillWidth: true
                        text: card.modelData.time
                        font.bold: true
                        color: AppTheme.surfaceText
                    }
                    Rectangle {
                        objectName: "statusBadge"
                        readonly property color tint: card.modelData.paid ? AppTheme.success : AppTheme.warning
                        implicitWidth: badgeText.implicitWidth + 20
                        implicitHeight: badgeText.implicitHeight + 8
                        radius: height / 2
                        color: AppTheme.faded(tint, 0.14)
                        PlainLabel {
                            id: badgeText
                            anchors.centerIn: parent
                            text: card.modelData.status
                            color: parent.tint
                            font.bold: true
                            font.pixelSize: AppTheme.fontCaption
                        }
                    }
                }
                PlainLabel { text: card.modelData.staff; color: AppTheme.surfaceText }
                PlainLabel { text: card.modelData.email; color: AppTheme.surfaceVariantText }
                Item { implicitHeight: 4 }
                PlainLabel { text: card.modelData.net; font.bold: true; color: AppTheme.success }
                PlainLabel { text: card.modelData.revenue; color: AppTheme.surfaceText }
                Item { implicitHeight: 4 }
                PlainLabel { text: "Bank Details"; font.bold: true; color: AppTheme.surfaceText }
                PlainLabel { text: card.modelData.bankName; color: AppTheme.surfaceVariantText }
                PlainLabel { text: card.modelData.accountName; color: AppTheme.surfaceVariantText }
                PlainLabel { text: card.modelData.accountNumber; color: AppTheme.surfaceVariantText }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spacingMedium
                    spacing: AppTheme.spacingLarge
                    Button {
                        objectName: "itemsSoldButton"
                        Layout.fillWidth: true
                        text: "Items Sold"
                        font.capitalization: Font.MixedCase
                        onClicked: sheet.openSheet(itemsSheet, { "items": card.modelData.items })
                    }
                    Button {
                        objectName: "breakdownButton"
                        Layout.fillWidth: true
                        text: "Breakdown"
                        font.capitalization: Font.MixedCase
                        highlighted: true
                        onClicked: sheet.openSheet(breakdownSheet,
                                                   { "storeId": sheet.storeId, "payoutId": card.modelData.id })
                    }
                }
            }
        }
    }
}
