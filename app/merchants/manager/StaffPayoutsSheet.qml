import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// A staff member's payouts of the last seven days.
BottomSheet {
    id: sheet
    objectName: "staffPayoutsSheet"

    property string uid
    property string name

    content: ColumnLayout {
        spacing: AppTheme.spacingLarge
        StaffPayoutsSheetState {
            id: payouts
            objectName: "staffPayoutsState"
            uid: sheet.uid
        }
        TextEdit {
            objectName: "staffPayoutsError"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spacingXXLarge
            visible: payouts.problem !== ""
            text: payouts.problem
            color: AppTheme.danger
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignHCenter
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: payouts.loading
            running: visible
        }
        PlainLabel {
            objectName: "staffPayoutsTitle"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spacingXLarge
            Layout.bottomMargin: 0
            visible: !payouts.loading && payouts.problem === ""
            text: sheet.name + " - Last 7 Days Payouts"
            font.pixelSize: AppTheme.fontTitle
            font.bold: true
            color: AppTheme.surfaceText
        }
        PlainLabel {
            objectName: "noPayoutRecords"
            Layout.alignment: Qt.AlignHCenter
            visible: !payouts.loading && payouts.problem === "" && payouts.payouts.count === 0
            text: "No payout records found"
            color: AppTheme.grey
        }
        ListView {
            objectName: "staffPayoutsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: AppTheme.spacingXLarge
            Layout.rightMargin: AppTheme.spacingXLarge
            visible: !payouts.loading && payouts.problem === ""
            clip: true
            spacing: AppTheme.spacingMedium
            model: payouts.payouts
            delegate: Rectangle {
                id: card
                required property string dateText
                required property string statusText
                required property bool paid
                required property string amountText
                required property bool hasBankDetails
                required property string bankName
                required property string accountNumber
                required property string accountName
                required property var lines
                width: ListView.view.width
                implicitHeight: payout.implicitHeight + 24
                radius: AppTheme.radiusLarge
                color: AppTheme.background
                border.color: AppTheme.border
                ColumnLayout {
                    id: payout
                    anchors.fill: parent
                    anchors.margins: AppTheme.spacingLarge
                    spacing: AppTheme.spacingSmall
                    RowLayout {
                        PlainLabel { text: card.dateText; font.bold: true; Layout.fillWidth: true }
                        PlainLabel {
                            text: card.statusText
                            font.bold: true
                            color: card.paid ? AppTheme.success : AppTheme.warning
                        }
                    }
                    PlainLabel { text: card.amountText; font.pixelSize: AppTheme.fontBody }
                    PlainLabel { visible: card.hasBankDetails; text: "Bank: " + card.bankName; color: AppTheme.grey }
                    PlainLabel { visible: card.hasBankDetails; text: "Account: " + card.accountNumber; color: AppTheme.grey }
                    PlainLabel { visible: card.hasBankDetails; text: "Name: " + card.accountName; color: AppTheme.grey }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.border }
                    PlainLabel { text: "Items Sold"; font.bold: true }
                    Repeater {
                        model: card.lines
                        PlainLabel {
                            required property string modelData
                            text: modelData
                        }
                    }
                }
            }
        }
    }
}
