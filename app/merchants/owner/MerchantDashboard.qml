import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo
import "../shared/screen_navigation.js" as Screens

// The store owner's home: their business, the figures, every owner function, and the owner's
// stores or staff.
Page {
    id: screen
    objectName: "MerchantDashboard"

    property string storeId


    MerchantDashboardState {
        id: dashboardState
        objectName: "dashboardState"
        storeId: screen.storeId
        onScreenRequested: (name, args) => screen.StackView.view.push(Screens.url(name), args)
        onPushSheetRequested: pushSheet.openEmpty()
        onCustomerCareRequested: supportSheet.open()
        onSignInRequested: screen.StackView.view.replace(null, Screens.url("MerchantLoginScreen"))
        onDeleteConfirmationRequested: uid => accountDeletion.confirm(uid)
        onOtpRequested: uid => accountDeletion.askForCode(uid)
        onCodeRefusalRequested: message => accountDeletion.refuseCode(message)
        onAccountDeletedDialogRequested: accountDeletion.showDeleted()
    }

    // The shell's snack bar stays above the navigation bar.
    readonly property real noticeInset: navigation.height

    // Back on top after a screen opened from here (not on the first showing).
    property bool covered: false
    StackView.onDeactivated: covered = true
    StackView.onActivated: if (covered) dashboardState.returnedTo()

    background: Rectangle { color: AppTheme.background }

    header: ToolBar {
        objectName: "appBar"
        height: 60
        background: Rectangle { color: AppTheme.accent }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: AppTheme.spacingXLarge
            anchors.rightMargin: AppTheme.spacingMedium
            PlainLabel {
                objectName: "titleLabel"
                Layout.fillWidth: true
                text: dashboardState.title
                font.pixelSize: AppTheme.fontTitle
                font.bold: true
                color: AppTheme.accentText
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "logoutButton"
                Accessible.name: "Log out"
                onClicked: dashboardState.logout()
                contentItem: ColumnLayout {
                    spacing: 0
                    MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "logout"; color: AppTheme.accentText; size: 22 }
                    PlainLabel { Layout.alignment: Qt.AlignHCenter; text: "Log out"; color: AppTheme.accentText; font.pixelSize: AppTheme.fontCaption }
                }
            }
        }
    }

    ScrollView {
        id: scroller
        objectName: "ownerScroller"
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 32, 960)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingXLarge

            Item { Layout.preferredHeight: 4 }

            OwnerHeader {
                Layout.fillWidth: true
                initials: dashboardState.initials
                storeName: dashboardState.headerStoreName
                ownerName: dashboardState.ownerName
                onAvatarClicked: accountMenu.open()
            }

            // One grid for the figures and the tiles, so that every row shares the same two columns.
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: AppTheme.spacingLarge
                rowSpacing: AppTheme.spacingLarge
                StatCard { objectName: "storesFigure"; iconName: "store"; value: String(dashboardState.storesCount); label: "Stores" }
                StatCard { objectName: "productsFigure"; iconName: "inventory_2"; value: dashboardState.productsText; label: "Products" }
                StatCard { objectName: "staffFigure"; iconName: "groups"; value: dashboardState.staffCountText; label: "Staff" }
                GridItem { objectName: "createStoreTile"; iconName: "add_business"; label: "Create Store" }
                GridItem { objectName: "productsTile"; iconName: "shopping_bag"; label: "Products" }
                GridItem { objectName: "addStaffTile"; iconName: "person_add"; label: "Add Staff" }
                GridItem { objectName: "addProductTile"; iconName: "add_box"; label: "Add Product" }
                GridItem { objectName: "analyticsTile"; iconName: "analytics"; label: "Analytics" }
            }

            ListToggle {
                Layout.fillWidth: true
                mode: dashboardState.listMode
                onModeSelected: mode => dashboardState.selectListMode(mode)
            }

            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: dashboardState.listMode === "stores" ? "Search stores..." : "Search staff..."
                leftPadding: AppTheme.iconInset
                onTextChanged: dashboardState.searchEdited(text)
                MaterialIcon {
                    name: "search"
                    color: AppTheme.grey
                    anchors.left: parent.left
                    anchors.leftMargin: AppTheme.spacingLarge
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            OwnerStoresList {
                Layout.fillWidth: true
                visible: dashboardState.listMode === "stores"
                loaded: dashboardState.storesLoaded
                stores: dashboardState.stores
                onStoreClicked: id => dashboardState.openStore(id)
            }

            OwnerStaffList {
                Layout.fillWidth: true
                visible: dashboardState.listMode === "staff"
                loading: dashboardState.staffLoading
                problem: dashboardState.staffProblem
                staff: dashboardState.staff
            }

            Item { Layout.preferredHeight: 32 }
        }
    }

    footer: TabBar {
        id: navigation
        objectName: "navigationBar"
        currentIndex: dashboardState.selectedNavigationIndex
        Material.accent: AppTheme.accent
        Repeater {
            model: [ { "label": "Dashboard", "icon": "dashboard" },
                     { "label": "Push", "icon": "campaign" },
                     { "label": "Support", "icon": "support_agent" } ]
            TabButton {
                required property var modelData
                required property int index
                objectName: "navigation" + modelData.label
                text: modelData.label
                contentItem: ColumnLayout {
                    spacing: AppTheme.spacingTiny
                    MaterialIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: modelData.icon
                        color: index === dashboardState.selectedNavigationIndex ? AppTheme.accent : AppTheme.grey
                    }
                    PlainLabel {
                        Layout.alignment: Qt.AlignHCenter
                        text: modelData.label
                        font.pixelSize: AppTheme.fontCaption
                        color: index === dashboardState.selectedNavigationIndex ? AppTheme.accent : AppTheme.grey
                    }
                }
                // The bar follows the state; a tap on the item already chosen opens its sheet again.
                onClicked: {
                    dashboardState.selectNavigation(index)
                    navigation.currentIndex = Qt.binding(() => dashboardState.selectedNavigationIndex)
                }
            }
        }
    }

    PushNotificationSheet {
        id: pushSheet
        onSendClicked: (title, message) => {
            const problem = dashboardState.pushSheetProblem(title, message)
            if (problem !== "") {
                Notices.show(Notice.Warning, Notice.SnackBar, "", problem)
                return
            }
            pushSheet.close()
            dashboardState.sendPushNotification(title, message)
        }
    }

    CustomerSupportSheet {
        id: supportSheet
        supportEmail: dashboardState.supportEmail
        onSuggestionBoxChosen: dashboardState.openSuggestionBox()
        onChatSupportChosen: dashboardState.openChatSupport()
    }

    AccountDeletion {
        id: accountDeletion
        onSendCode: uid => dashboardState.requestDeleteOtp(uid)
        onCodeEntered: (uid, code) => dashboardState.confirmDeleteAccount(uid, code)
        onDeletedClosed: screen.StackView.view.replace(null, Screens.url("MerchantLoginScreen"))
    }

    Drawer {
        id: accountMenu
        objectName: "accountMenu"
        edge: Qt.BottomEdge
        dragMargin: 0
        width: screen.width
        height: menuColumn.implicitHeight + 24
        KeyContract.initialFocus: deleteAccountEntry
        ColumnLayout {
            id: menuColumn
            anchors.fill: parent
            anchors.topMargin: AppTheme.spacingLarge
            ItemDelegate {
                id: deleteAccountEntry
                objectName: "deleteAccountEntry"
                Layout.fillWidth: true
                text: "Delete Account"
                leftPadding: AppTheme.iconInset
                MaterialIcon { name: "delete"; color: AppTheme.danger; x: AppTheme.spacingLarge; anchors.verticalCenter: parent.verticalCenter }
                onClicked: {
                    accountMenu.close()
                    dashboardState.deleteAccountChosen()
                }
            }
        }
    }


    component StatCard: Pane {
        property string iconName
        property string value
        property string label
        Layout.fillWidth: true
        Layout.preferredWidth: 1 // columns share the width equally, whatever the cards hold
        Layout.preferredHeight: 120
        padding: AppTheme.spacingXLarge
        background: Rectangle { radius: AppTheme.radiusLarge; color: AppTheme.surface; border.color: AppTheme.divider }
        ColumnLayout {
            anchors.fill: parent
            spacing: AppTheme.spacingSmall
            MaterialIcon { name: iconName; color: AppTheme.accent; size: 28 }
            PlainLabel { objectName: "figureValue"; text: value; font.pixelSize: AppTheme.fontDisplay; font.bold: true; color: AppTheme.surfaceText }
            PlainLabel { text: label; color: AppTheme.grey; font.pixelSize: AppTheme.fontSmall }
        }
    }

    component GridItem: KeyDelegate {
        property string iconName
        property string label
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 120
        background: Rectangle { radius: AppTheme.radiusLarge; color: parent.down ? AppTheme.accentContainer : AppTheme.surface; border.color: AppTheme.divider }
        contentItem: ColumnLayout {
            spacing: AppTheme.spacingMedium
            MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: iconName; color: AppTheme.accent; size: 32 }
            PlainLabel { Layout.alignment: Qt.AlignHCenter; text: label; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.surfaceText }
        }
        onClicked: dashboardState.openTile(label)
    }
}
