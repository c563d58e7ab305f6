pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtCharts
import Brevlo

// An owner's store analytics: pick one of the stores, then its sales, staff and sales trend.
Page {
    id: screen
    objectName: "StoreAnalyticsScreen"

    property string ownerId


    StoreAnalyticsScreenState {
        id: storeAnalytics
        objectName: "analyticsState"
        ownerId: screen.ownerId
        onPaymentBreakdownRequested: (storeId, since) => {
            historySheet.createObject(screen, { "storeId": storeId, "since": since }).open()
        }
    }

    Component {
        id: historySheet
        PayoutHistorySheet {}
    }

    background: Rectangle { color: AppTheme.background }

    header: ToolBar {
        height: 60
        background: Rectangle { color: AppTheme.accent }
        RowLayout {
            anchors.fill: parent
            spacing: AppTheme.spacingMedium
            // One arrow: out of a picked store first, then off the screen.
            BackButton {
                screen: screen
                visible: screen.StackView.index > 0 && !storeAnalytics.hasSelectedStore
                Material.foreground: AppTheme.accentText
            }
            ToolButton {
                objectName: "storeViewBackButton"
                visible: storeAnalytics.hasSelectedStore
                contentItem: MaterialIcon { name: "arrow_back"; color: AppTheme.accentText }
                onClicked: storeAnalytics.clearSelectedStore()
                Accessible.name: "Back to stores"
            }
            PlainLabel {
                Layout.fillWidth: true
                Layout.leftMargin: screen.StackView.index > 0 || storeAnalytics.hasSelectedStore ? 0 : AppTheme.spacingXLarge
                text: "Analytics"
                font.pixelSize: AppTheme.fontTitle
                font.bold: true
                color: AppTheme.accentText
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: AppTheme.spacingXLarge
        spacing: AppTheme.spacingXLarge

        // The periods.
        RowLayout {
            objectName: "periodChips"
            Layout.fillWidth: true
            spacing: AppTheme.spacingMedium
            Repeater {
                model: [{ "label": "Today", "period": "day" },
                        { "label": "Last 30 Days", "period": "month" },
                        { "label": "Last 1 Year", "period": "year" }]
                delegate: Button {
                    required property var modelData
                    readonly property bool current: storeAnalytics.period === modelData.period
                    objectName: "periodChip_" + modelData.period
                    text: modelData.label
                    flat: true
                    font.capitalization: Font.MixedCase
                    font.bold: current
                    Material.foreground: current ? AppTheme.accentText : AppTheme.surfaceText
                    background: Rectangle {
                        implicitHeight: 36
                        radius: height / 2
                        color: parent.current ? AppTheme.accent : AppTheme.surface
                        border.color: parent.current ? AppTheme.accent : AppTheme.outlineVariant
                    }
                    onClicked: storeAnalytics.period = modelData.period
                }
            }
            Item { Layout.fillWidth: true }
        }

        // The store picker.
        ColumnLayout {
            objectName: "storePicker"
            visible: !storeAnalytics.hasSelectedStore
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: AppTheme.spacingLarge

            TextField {
                id: searchField
                objectName: "storeSearchField"
                Layout.fillWidth: true
                placeholderText: "Search stores by name or address..."
                leftPadding: AppTheme.iconInset
                rightPadding: AppTheme.iconInset
                background: Rectangle {
                    implicitHeight: 48
                    radius: AppTheme.radiusLarge
                    color: AppTheme.surface
                    border.color: searchField.activeFocus ? AppTheme.accent : AppTheme.outlineVariant
                }
                MaterialIcon { name: "search"; x: 12; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.grey }
                ToolButton {
                    objectName: "clearSearchButton"
                    visible: storeAnalytics.searchText !== ""
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: MaterialIcon { name: "clear"; color: AppTheme.grey }
                    onClicked: {
                        searchField.clear()
                        storeAnalytics.searchText = ""
                    }
                    Accessible.name: "Clear"
                }
                onTextEdited: storeAnalytics.searchText = text
            }

            PlainLabel {
                objectName: "noStoresText"
                visible: storeAnalytics.stores.count === 0
                Layout.topMargin: AppTheme.spacingXXLarge
                Layout.alignment: Qt.AlignHCenter
                text: "No stores found"
                color: AppTheme.grey
                font.pixelSize: AppTheme.fontBody
            }

            KeyList {
                objectName: "storeList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: AppTheme.spacingMedium
                model: storeAnalytics.stores
                delegate: KeyDelegate {
                    id: storeEntry
                    required property var modelData
                    objectName: "store_" + modelData.id
                    width: ListView.view.width
                    padding: AppTheme.spacingXLarge
                    background: Rectangle { radius: AppTheme.radiusLarge; color: parent.down ? AppTheme.accentContainer : AppTheme.surface; border.color: AppTheme.divider }
                    contentItem: RowLayout {
                        spacing: AppTheme.spacingLarge
                        Rectangle {
                            width: 40; height: 40; radius: width / 2
                            color: AppTheme.accentContainer
                            MaterialIcon { anchors.centerIn: parent; name: "storefront"; color: AppTheme.accent; size: 22 }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spacingTiny
                            PlainLabel { text: storeEntry.modelData.name; font.bold: true; font.pixelSize: AppTheme.fontBody; color: AppTheme.surfaceText }
                            PlainLabel { text: storeEntry.modelData.address; color: AppTheme.grey; elide: Text.ElideRight; Layout.fillWidth: true }
                        }
                        MaterialIcon { name: "chevron_right"; color: AppTheme.grey }
                    }
                    onClicked: storeAnalytics.selectStore(modelData.id)
                }
            }
        }

        // A failed payout query replaces the store view.
        PlainLabel {
            objectName: "payoutErrorText"
            visible: storeAnalytics.hasSelectedStore && storeAnalytics.payoutProblem !== ""
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: storeAnalytics.payoutProblem
            color: AppTheme.danger
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        // The store view.
        ScrollView {
            id: storeView
            objectName: "storeView"
            visible: storeAnalytics.hasSelectedStore && storeAnalytics.payoutProblem === ""
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: storeView.availableWidth
                // At least the view's height, so the sales trend can take what the window leaves.
                height: Math.max(implicitHeight, storeView.availableHeight)
                spacing: AppTheme.spacingLarge

                PlainLabel { text: "Store Analytics"; font.pixelSize: AppTheme.fontTitle; font.bold: true; color: AppTheme.surfaceText }

                // The store, its paid-out sales and its staff, side by side: the store takes half
                // the row, each figure a quarter or, when its value needs more, its full width.
                RowLayout {
                    id: figureRow
                    Layout.fillWidth: true
                    // As tall as its tallest card; the sales trend takes the height left.
                    Layout.fillHeight: false
                    spacing: AppTheme.spacingLarge
                    // From the view, not the row's own width, which the layout is still setting.
                    readonly property real quarter: (storeView.availableWidth - 2 * spacing) / 4
                    FigureCard {
                        objectName: "storeCard"
                        visible: storeAnalytics.storeLoaded
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 2 * figureRow.quarter
                        wraps: true
                        icon: "storefront"
                        value: storeAnalytics.storeName
                        label: storeAnalytics.storeAddress
                        tint: AppTheme.accent
                    }
                    FigureCard {
                        objectName: "totalSalesCard"
                        Layout.fillHeight: true
                        Layout.minimumWidth: implicitWidth
                        Layout.preferredWidth: Math.max(implicitWidth, figureRow.quarter)
                        icon: "payments"
                        value: storeAnalytics.totalSales
                        label: "Total Sales"
                        tint: AppTheme.success
                    }
                    FigureCard {
                        objectName: "staffCard"
                        Layout.fillHeight: true
                        Layout.minimumWidth: implicitWidth
                        Layout.preferredWidth: Math.max(implicitWidth, figureRow.quarter)
                        icon: "groups"
                        value: storeAnalytics.staffCount
                        label: "Staff"
                        tint: AppTheme.admin
                    }
                }

                Rectangle {
                    objectName: "salesTrendBox"
                    Layout.fillWidth: true
                    // Taller with the window, so a wide chart is not squashed flat; never taller
                    // than makes the chart higher than 40 % of its width.
                    Layout.fillHeight: true
                    Layout.maximumHeight: implicitHeight + Math.max(0, trendChart.width * 0.4 - trendChart.Layout.preferredHeight)
                    implicitHeight: trendColumn.implicitHeight + 32
                    radius: AppTheme.radiusXLarge
                    color: AppTheme.surface
                    border.color: AppTheme.divider

                    ColumnLayout {
                        id: trendColumn
                        anchors.fill: parent
                        anchors.margins: AppTheme.spacingXLarge
                        spacing: AppTheme.spacingMedium
                        PlainLabel { text: "Sales Trend"; font.pixelSize: AppTheme.fontSubtitle; font.bold: true; color: AppTheme.surfaceText }
                        SalesTrendChart {
                            id: trendChart
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.preferredHeight: 250
                            analytics: storeAnalytics
                            lineColor: AppTheme.accent
                        }
                        Button {
                            objectName: "trackPaymentsButton"
                            Layout.fillWidth: true
                            text: "Track Daily Payments"
                            font.capitalization: Font.MixedCase
                            highlighted: true
                            Material.accent: AppTheme.accent
                            onClicked: storeAnalytics.showPaymentBreakdownSheet()
                        }
                    }
                }
            }
        }
    }

    // A figure: an icon, the value in large type and its label beneath, never cut short: a card
    // that wraps breaks its texts into lines, the others are as wide as their texts.
    component FigureCard: Rectangle {
        id: card
        property string icon
        property string value
        property string label
        property color tint
        property bool wraps: false

        implicitWidth: figure.implicitWidth + 2 * AppTheme.spacingXLarge
        implicitHeight: Math.max(92, figure.implicitHeight + 2 * AppTheme.spacingXLarge)
        radius: AppTheme.radiusXLarge
        color: AppTheme.surface
        border.color: AppTheme.divider

        RowLayout {
            id: figure
            anchors.fill: parent
            anchors.margins: AppTheme.spacingXLarge
            spacing: AppTheme.spacingLarge
            Rectangle {
                width: 44; height: 44; radius: width / 2
                color: AppTheme.faded(card.tint, 0.12)
                MaterialIcon { anchors.centerIn: parent; name: card.icon; color: card.tint; size: 24 }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingTiny
                PlainLabel {
                    objectName: card.objectName + "Value"
                    Layout.fillWidth: true
                    text: card.value
                    font.pixelSize: AppTheme.fontHeadline
                    font.bold: true
                    color: AppTheme.surfaceText
                    wrapMode: card.wraps ? Text.Wrap : Text.NoWrap
                }
                PlainLabel {
                    objectName: card.objectName + "Label"
                    Layout.fillWidth: true
                    text: card.label
                    color: AppTheme.grey
                    wrapMode: card.wraps ? Text.Wrap : Text.NoWrap
                }
            }
        }
    }
}
