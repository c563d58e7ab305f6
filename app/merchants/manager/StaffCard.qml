pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// One staff member on the manager console; tapping it shows today's figures and the actions.
Rectangle {
    id: card

    property alias storeId: staffCard.storeId
    property alias staffRecord: staffCard.staffRecord
    property alias revision: staffCard.revision
    property bool expanded: false
    readonly property string problem: staffCard.deviceProblem !== "" ? "Device Error:\n" + staffCard.deviceProblem
                                    : staffCard.statsProblem !== "" ? "Stats Error:\n" + staffCard.statsProblem
                                    : staffCard.payoutProblem !== "" ? "Payout Error:\n" + staffCard.payoutProblem : ""

    signal checkedTokensRequested(string uid, string name)
    signal payoutsRequested(string uid, string name)
    signal unlockRequested(var cardData)


    objectName: "staffCard_" + staffCard.uid
    implicitHeight: (problem !== "" ? problemLabel.implicitHeight : content.implicitHeight) + 32
    radius: AppTheme.radiusXLarge
    color: staffCard.deviceProblem !== "" ? AppTheme.dangerContainer : AppTheme.surface
    border.color: staffCard.deviceProblem !== "" ? AppTheme.dangerOutline : AppTheme.border

    StaffCardState { id: staffCard }

    PlainLabel {
        id: problemLabel
        objectName: "staffCardError"
        anchors.fill: parent
        anchors.margins: AppTheme.spacingXLarge
        visible: card.problem !== ""
        text: card.problem
        color: AppTheme.danger
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppTheme.spacingXLarge
        spacing: AppTheme.spacingLarge
        visible: card.problem === ""

        RowLayout {
            objectName: "staffCardHeader"
            Layout.fillWidth: true
            spacing: AppTheme.spacingLarge
            TapHandler { onTapped: card.expanded = !card.expanded }
            Rectangle {
                Layout.alignment: Qt.AlignTop
                width: 48; height: 48; radius: width / 2
                color: AppTheme.accentOutline
                PlainLabel {
                    anchors.centerIn: parent
                    text: staffCard.initial
                    font.pixelSize: AppTheme.fontTitle
                    font.bold: true
                    color: AppTheme.accentDark
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingTiny
                PlainLabel { objectName: "staffCardTitle"; text: staffCard.title; font.pixelSize: AppTheme.fontBody; font.bold: true }
                PlainLabel { text: staffCard.email; color: AppTheme.grey }
                PlainLabel { text: staffCard.roleText; color: AppTheme.grey; font.pixelSize: AppTheme.fontCaption }
                PlainLabel {
                    objectName: "deviceState"
                    text: staffCard.deviceState
                    font.bold: true
                    color: staffCard.deviceState === "LOCKED" ? AppTheme.danger
                         : staffCard.loginRecent ? AppTheme.success : AppTheme.muted
                }
                PlainLabel { objectName: "deviceName"; text: "Device: " + staffCard.deviceName; color: AppTheme.surfaceVariantText }
                PlainLabel {
                    objectName: "payoutSubmittedLine"
                    text: staffCard.payoutSubmitted ? "PAYOUT SUBMITTED" : "PAYOUT NOT SUBMITTED"
                    font.bold: true
                    color: staffCard.payoutSubmitted ? AppTheme.success : AppTheme.warning
                }
                PlainLabel {
                    objectName: "payoutAmountLine"
                    visible: staffCard.payoutSubmitted
                    text: "Amount: ₦" + staffCard.payoutAmountText
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: card.expanded
            spacing: AppTheme.spacingLarge
            Repeater {
                model: [{ "value": staffCard.checkedCount, "label": "Checked Today", "name": "checkedToday" },
                        { "value": "₦" + staffCard.salesText, "label": "Sales", "name": "staffSales" }]
                Rectangle {
                    id: figure
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: 72
                    radius: AppTheme.radiusLarge
                    color: AppTheme.accentContainer
                    ColumnLayout {
                        anchors.centerIn: parent
                        spacing: AppTheme.spacingTiny
                        PlainLabel {
                            objectName: figure.modelData.name
                            Layout.alignment: Qt.AlignHCenter
                            text: figure.modelData.value
                            font.pixelSize: AppTheme.fontTitle
                            font.bold: true
                        }
                        PlainLabel { Layout.alignment: Qt.AlignHCenter; text: figure.modelData.label; color: AppTheme.grey }
                    }
                }
            }
        }

        Rectangle {
            objectName: "todaysPayoutBox"
            Layout.fillWidth: true
            visible: card.expanded
            implicitHeight: payoutBox.implicitHeight + 24
            radius: AppTheme.radiusLarge
            color: AppTheme.background
            border.color: AppTheme.border
            ColumnLayout {
                id: payoutBox
                anchors.fill: parent
                anchors.margins: AppTheme.spacingLarge
                spacing: AppTheme.spacingTiny
                PlainLabel { text: "Today's Payout"; font.bold: true }
                PlainLabel { text: staffCard.payoutSubmitted ? "PAYOUT SUBMITTED" : "PAYOUT NOT SUBMITTED" }
                PlainLabel {
                    objectName: "payoutStatusLine"
                    text: "Status: " + staffCard.payoutStatus
                    font.bold: true
                    color: staffCard.payoutPaid ? AppTheme.success : AppTheme.warning
                }
                PlainLabel { visible: staffCard.payoutSubmitted; text: "Amount: ₦" + staffCard.payoutAmountText }
                PlainLabel { visible: staffCard.hasBankDetails; text: "Bank: " + staffCard.bankName; color: AppTheme.grey }
                PlainLabel { visible: staffCard.hasBankDetails; text: "Account: " + staffCard.accountNumber; color: AppTheme.grey }
                PlainLabel { visible: staffCard.hasBankDetails; text: "Name: " + staffCard.accountName; color: AppTheme.grey }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: card.expanded
            spacing: AppTheme.spacingMedium
            Button {
                objectName: "viewCheckedTokensButton"
                Layout.fillWidth: true
                text: "View Checked Tokens"
                onClicked: card.checkedTokensRequested(staffCard.uid, staffCard.staffRecord.name || "")
            }
            Button {
                objectName: "last7DaysButton"
                Layout.fillWidth: true
                text: "Last 7 Days Payments"
                onClicked: card.payoutsRequested(staffCard.uid, staffCard.staffRecord.name || "")
            }
            Button {
                objectName: "unlockDeviceButton"
                Layout.fillWidth: true
                text: "Unlock Device"
                highlighted: true
                Material.accent: AppTheme.accentDark
                onClicked: card.unlockRequested(staffCard.unlockData())
            }
        }
    }

    // Above the content, so the chevron takes its own clicks.
    ToolButton {
        objectName: "staffCardChevron"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppTheme.spacingSmall
        visible: card.problem === ""
        contentItem: MaterialIcon { name: card.expanded ? "expand_less" : "expand_more"; color: AppTheme.grey }
        onClicked: card.expanded = !card.expanded
        Accessible.name: card.expanded ? "Collapse" : "Expand"
    }
}
