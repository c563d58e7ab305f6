pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo
import "../shared/screen_navigation.js" as Screens

// The store manager's console: today's figures and one card per staff member.
Page {
    id: screen
    objectName: "ManagerDashboardScreen"
    property string storeId


    ManagerDashboardScreenState {
        id: dashboard
        objectName: "managerState"
        storeId: screen.storeId
        onUnlockConfirmationRequested: (message, cardData) => {
            unlockDialog.cardData = cardData
            unlockDialog.message = message
            unlockDialog.open()
        }
        onSignInRequested: screen.StackView.view.replace(
                         null, Screens.url("MerchantLoginScreen"), {}, StackView.Immediate)
    }

    background: Rectangle { color: AppTheme.background }
    header: ToolBar {
        objectName: "appBar"
        height: 64
        background: Rectangle { color: AppTheme.accent }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: AppTheme.spacingXLarge
            anchors.rightMargin: AppTheme.spacingMedium
            spacing: AppTheme.spacingLarge
            Rectangle {
                width: 40; height: 40; radius: width / 2
                color: AppTheme.surface
                PlainLabel {
                    objectName: "managerInitial"
                    anchors.centerIn: parent
                    text: dashboard.managerInitial
                    font.pixelSize: AppTheme.fontSubtitle
                    font.bold: true
                    color: AppTheme.accentDark
                }
            }
            PlainLabel {
                objectName: "managerName"
                Layout.fillWidth: true
                text: dashboard.managerName
                font.pixelSize: AppTheme.fontTitle
                font.bold: true
                color: AppTheme.accentText
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "logoutButton"
                contentItem: MaterialIcon { name: "logout"; color: AppTheme.accentText }
                onClicked: dashboard.logout()
                Accessible.name: "Logout"
            }
        }
    }

    BusyIndicator {
        objectName: "figuresLoading"
        anchors.centerIn: parent
        visible: dashboard.figuresLoading
        running: visible
    }

    // A tile of the store figures.
    component StatCard: Rectangle {
        id: stat
        property string icon
        property string value
        property string label
        property alias valueName: valueLabel.objectName
        Layout.fillWidth: true
        implicitHeight: 104
        radius: AppTheme.radiusXLarge
        color: AppTheme.surface
        border.color: AppTheme.accentOutline
        ColumnLayout {
            anchors.centerIn: parent
            spacing: AppTheme.spacingSmall
            MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: stat.icon; color: AppTheme.accentDark }
            PlainLabel { id: valueLabel; Layout.alignment: Qt.AlignHCenter; text: stat.value; font.pixelSize: AppTheme.fontHeadline; font.bold: true }
            PlainLabel { Layout.alignment: Qt.AlignHCenter; text: stat.label; color: AppTheme.grey }
        }
    }

    Flickable {
        id: scroller
        objectName: "dashboardScroller"
        anchors.fill: parent
        visible: !dashboard.figuresLoading
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        // It can always be pulled, also when everything fits.
        boundsBehavior: Flickable.DragOverBounds
        flickableDirection: Flickable.VerticalFlick
        onDragEnded: if (contentY < -72) dashboard.rebuild()
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(scroller.width - 40, 900)
            x: (scroller.width - width) / 2
            y: 20
            spacing: AppTheme.spacingXLarge

            ColumnLayout {
                spacing: AppTheme.spacingTiny
                PlainLabel { text: "Store Overview"; font.pixelSize: AppTheme.fontHeadline; font.bold: true; color: AppTheme.surfaceText }
                PlainLabel { text: "Manager Panel"; color: AppTheme.grey; font.pixelSize: AppTheme.fontBody }
            }

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: AppTheme.spacingXLarge
                rowSpacing: AppTheme.spacingXLarge
                StatCard { icon: "payments"; value: "₦" + dashboard.salesText; label: "Today's Sales"; valueName: "salesValue" }
                StatCard { icon: "confirmation_number"; value: dashboard.tokensText; label: "Tokens"; valueName: "tokensValue" }
                StatCard { icon: "groups"; value: dashboard.staffText; label: "Staff"; valueName: "staffValue" }
                StatCard { icon: "wifi"; value: dashboard.activeText; label: "Active"; valueName: "activeValue" }
            }

            BusyIndicator {
                objectName: "staffLoading"
                Layout.alignment: Qt.AlignHCenter
                visible: !dashboard.staffLoaded
                running: visible
            }
            Repeater {
                objectName: "staffCards"
                model: dashboard.staffRecords
                StaffCard {
                    required property var modelData
                    Layout.fillWidth: true
                    storeId: screen.storeId
                    staffRecord: modelData
                    revision: dashboard.revision
                    onCheckedTokensRequested: (uid, name) => {
                        checkedTokens.uid = uid
                        checkedTokens.name = name
                        checkedTokens.open()
                    }
                    onPayoutsRequested: (uid, name) => {
                        staffPayouts.uid = uid
                        staffPayouts.name = name
                        staffPayouts.open()
                    }
                    onUnlockRequested: cardData => dashboard.unlockDevice(cardData)
                }
            }
        }
    }

    ConfirmDialog {
        id: unlockDialog
        objectName: "unlockDialog"
        property var cardData
        title: "Unlock Device"
        acceptText: "Unlock"
        onConfirmed: dashboard.confirmUnlock(cardData)
    }

    CheckedTokensSheet { id: checkedTokens; storeId: screen.storeId }
    StaffPayoutsSheet { id: staffPayouts }
}
