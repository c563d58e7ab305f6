import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// Today's sales at this counter, summed up by product, and the request to have them paid out.
Page {
    id: screen
    objectName: "TodayTransactionsScreen"
    property string storeId

    // Widths of the table's columns after the product name.
    readonly property var columnWidths: [44, 0, 56, 200, 120, 130]

    TodayTransactionsScreenState {
        id: transactions
        objectName: "transactionsState"
        storeId: screen.storeId
        onPayoutConfirmationRequested: message => {
            confirmation.message = message
            confirmation.open()
        }
        onPayoutResultRequested: (kind, title, message) => resultDialog.show(kind, title, message)
    }

    background: Rectangle { color: AppTheme.background }
    header: ToolBar {
        objectName: "appBar"
        height: 60
        background: Rectangle { color: AppTheme.accent }
        BackButton { id: back; screen: screen; Material.foreground: AppTheme.accentText; anchors.verticalCenter: parent.verticalCenter }
        PlainLabel {
            objectName: "storeNameLabel"
            anchors.centerIn: parent
            width: parent.width - 2 * 64
            text: transactions.storeName
            font.pixelSize: AppTheme.fontTitle
            font.bold: true
            color: AppTheme.accentText
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }

    // One row of the table: the heads, or a product.
    component TableRow: RowLayout {
        property var cells: []
        property bool head: false
        property string barcode
        spacing: AppTheme.spacingMedium
        Repeater {
            model: 6
            RowLayout {
                Layout.preferredWidth: screen.columnWidths[index]
                Layout.fillWidth: index === 1
                spacing: AppTheme.spacingSmall
                PlainLabel {
                    Layout.fillWidth: true
                    text: cells[index] === undefined ? "" : String(cells[index])
                    font.bold: head || index === 5
                    font.pixelSize: AppTheme.fontSmall
                    color: head ? AppTheme.grey : AppTheme.surfaceText
                    elide: Text.ElideRight
                    horizontalAlignment: index >= 4 ? Text.AlignRight : Text.AlignLeft
                }
                ToolButton {
                    objectName: index === 3 ? "copyBarcodeButton" : ""
                    visible: !head && index === 3
                    implicitWidth: 32; implicitHeight: 32
                    contentItem: MaterialIcon { name: "content_copy"; size: 18; color: AppTheme.grey }
                    onClicked: transactions.copyBarcode(barcode)
                    Accessible.name: "Copy barcode"
                }
            }
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: transactions.loading
        running: transactions.loading
    }

    // Until today's sales have been read there is nothing to show or pay out.
    PlainLabel {
        objectName: "loadErrorText"
        anchors.centerIn: parent
        width: parent.width - 80
        visible: !transactions.loading && !transactions.loaded
        text: transactions.problem
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.danger
    }

    ColumnLayout {
        id: body
        anchors.fill: parent
        anchors.margins: AppTheme.spacingXLarge
        spacing: AppTheme.spacingLarge
        visible: transactions.loaded

        Rectangle {
            objectName: "summaryCard"
            Layout.fillWidth: true
            implicitHeight: summary.implicitHeight + 32
            radius: AppTheme.radiusXLarge
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: AppTheme.accent }
                GradientStop { position: 1; color: AppTheme.accentDark }
            }
            ColumnLayout {
                id: summary
                anchors.fill: parent
                anchors.margins: AppTheme.spacingXLarge
                spacing: AppTheme.spacingSmall
                PlainLabel { text: "Today Sales"; color: AppTheme.accentText; font.pixelSize: AppTheme.fontBody }
                PlainLabel {
                    objectName: "summaryTotal"
                    text: "₦" + transactions.itemsTotalText
                    color: AppTheme.accentText
                    font.pixelSize: AppTheme.fontDisplay
                    font.bold: true
                }
                PlainLabel {
                    objectName: "summaryStaff"
                    text: "By " + transactions.staffName
                    color: AppTheme.accentText
                    font.pixelSize: AppTheme.fontSmall
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: AppTheme.radiusLarge
            color: AppTheme.surface
            border.color: AppTheme.divider
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: AppTheme.spacingLarge
                spacing: AppTheme.spacingSmall
                TableRow {
                    objectName: "columnHeads"
                    Layout.fillWidth: true
                    head: true
                    cells: ["S/N", "Product", "Qty", "Barcode", "Unit Price", "Total"]
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
                ListView {
                    objectName: "payoutRows"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: AppTheme.spacingSmall
                    model: transactions.rows
                    delegate: TableRow {
                        width: ListView.view.width
                        // The rows go with the screen's state, before the view's last delegates.
                        barcode: modelData ? modelData.barcode : ""
                        cells: modelData ? [index + 1, modelData.name, modelData.qty, modelData.barcode,
                                            "₦" + modelData.unitPrice, "₦" + modelData.total] : []
                    }
                    ScrollBar.vertical: ScrollBar {}
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingLarge
            Layout.rightMargin: AppTheme.spacingLarge
            PlainLabel { text: "GRAND TOTAL"; font.bold: true; font.pixelSize: AppTheme.fontBody; Layout.fillWidth: true }
            PlainLabel {
                objectName: "grandTotal"
                text: "₦" + transactions.itemsTotalText
                font.bold: true
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.accentDark
            }
        }

        Button {
            id: submitButton
            objectName: "submitPayoutButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            enabled: transactions.loaded && !transactions.submitting
            background: Rectangle {
                radius: AppTheme.radiusLarge
                color: !submitButton.enabled ? AppTheme.accentOutline : submitButton.down ? AppTheme.accentDark : AppTheme.accent
            }
            contentItem: Item {
                PlainLabel {
                    anchors.centerIn: parent
                    visible: !transactions.submitting
                    text: "Submit for Payout"
                    color: AppTheme.accentText
                    font.bold: true
                    font.pixelSize: AppTheme.fontBody
                }
                BusyIndicator {
                    objectName: "submittingIndicator"
                    anchors.centerIn: parent
                    height: parent.height - 8
                    width: height
                    visible: transactions.submitting
                    running: visible
                    Material.accent: AppTheme.accentText
                }
            }
            onClicked: transactions.confirmPayout()
        }
    }

    ConfirmDialog {
        id: confirmation
        objectName: "confirmPayout"
        title: "Confirm Payout"
        acceptText: "Submit"
        onConfirmed: transactions.submitPayout()
    }

    PayoutResultDialog {
        id: resultDialog
        onClosed: if (transactions) transactions.payoutDialogClosed()
    }

}
