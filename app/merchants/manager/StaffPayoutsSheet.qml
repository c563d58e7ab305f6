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
                        PlainLabel { text: modelData.dateText; font.bold: true; Layout.fillWidth: true }
                        PlainLabel {
                            text: modelData.statusText
                            font.bold: true
                            color: modelData.paid ? AppTheme.success : AppTheme.warning
                        }
                    }
                    PlainLabel { text: modelData.amountText; font.pixelSize: AppTheme.fontBody }
                    PlainLabel { visible: modelData.hasBankDetails; text: "Bank: " + modelData.bankName; color: AppTheme.grey }
                    PlainLabel { visible: modelData.hasBankDetails; text: "Account: " + modelData.accountNumber; color: AppTheme.grey }
                    PlainLabel { visible: modelData.hasBankDetails; text: "Name: " + modelData.accountName; color: AppTheme.grey }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.border }
                    PlainLabel { text: "Items Sold"; font.bold: true }
                    Repeater {
                        model: modelData.lines
                        PlainLabel { text: modelData }
                    }
                }
            }
        }
    }
}
