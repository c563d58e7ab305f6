import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo
import "../shared/screen_navigation.js" as Screens

// The owner's products and stores in two tabs, with one search over both.
Page {
    id: screen
    objectName: "StoreProductsScreen"

    // The dashboard's store; both lists select by the signed-in owner instead.
    property string storeId


    StoreProductsScreenState {
        id: listState
        objectName: "listState"
        storeId: screen.storeId
        onScreenRequested: (name, properties) =>
            screen.StackView.view.push(Screens.url(name), properties)
        onEditStoreDialogCloseRequested: editStoreDialog.close()
        onStoreTokenRequested: (storeId, name) => storeTokenDialog.ask(storeId, name)
        onProductsTokenRequested: {
            tokenInputDialog.clear()
            tokenInputDialog.open()
        }
    }


    // The search and the cards keep to a centred column with a gutter each side as wide as the add
    // button and its margins, so the button never covers a card's actions; never wider than reads well.
    readonly property real columnWidth:
        Math.max(width / 2, Math.min(width - 2 * (addButton.width + 2 * addButton.anchors.margins), 960))

    background: Rectangle { color: AppTheme.background }
    header: ToolBar {
        background: Rectangle { color: AppTheme.surface }
        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                BackButton { screen: screen }
                PlainLabel {
                    Layout.fillWidth: true
                    Layout.leftMargin: screen.StackView.index > 0 ? 0 : AppTheme.spacingXLarge
                    text: "Products & Stores"
                    font.pixelSize: AppTheme.fontTitle
                    font.bold: true
                    color: AppTheme.surfaceText
                }
                ToolButton {
                    objectName: "deleteAllButton"
                    contentItem: MaterialIcon { name: "delete_forever"; color: AppTheme.danger }
                    onClicked: deleteAllDialog.open()
                    Accessible.name: "Delete all products"
                }
            }
            TabBar {
                id: tabs
                objectName: "tabBar"
                Layout.fillWidth: true
                TabButton { objectName: "productsTab"; text: "Products" }
                TabButton { objectName: "storesTab"; text: "Stores" }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TextField {
            objectName: "searchField"
            Layout.preferredWidth: screen.columnWidth
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: AppTheme.spacingLarge
            placeholderText: "Search products or stores..."
            leftPadding: AppTheme.iconInset
            onTextChanged: listState.searchText = text
            MaterialIcon { name: "search"; x: 12; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.grey }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            ListPane {
                loaded: listState.productsLoaded
                emptyText: "No products found"
                count: listState.products.count
                ListView {
                    objectName: "productList"
                    anchors.fill: parent
                    clip: true
                    spacing: AppTheme.spacingMedium
                    bottomMargin: AppTheme.spacingLarge
                    model: listState.products
                    delegate: ProductCard {}
                }
            }
            ListPane {
                loaded: listState.storesLoaded
                emptyText: "No stores found"
                count: listState.stores.count
                ListView {
                    objectName: "storeList"
                    anchors.fill: parent
                    clip: true
                    spacing: AppTheme.spacingMedium
                    bottomMargin: AppTheme.spacingLarge
                    model: listState.stores
                    delegate: StoreCard {}
                }
            }
        }
    }

    RoundButton {
        id: addButton
        objectName: "addProductButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spacingXLarge
        width: 60; height: 60
        highlighted: true
        Material.accent: AppTheme.accent
        contentItem: MaterialIcon { name: "add"; color: AppTheme.accentText }
        onClicked: listState.openProductForm()
    }

    // ---- Dialogs ----

    Dialog {
        id: deleteProductDialog
        objectName: "deleteProductDialog"
        property string productId
        property string productName
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 400)
        modal: true
        font.capitalization: Font.MixedCase
        title: "Confirm Delete"
        KeyContract.onEnter: confirmDeleteProductButton.clicked()
        // Enter answers the question, so the ring starts where Enter acts.
        KeyContract.initialFocus: confirmDeleteProductButton
        ColumnLayout {
            width: deleteProductDialog.availableWidth
            PlainLabel {
                Layout.fillWidth: true
                text: "Delete " + deleteProductDialog.productName + " permanently?"
                wrapMode: Text.WordWrap
            }
        }
        footer: DialogButtonBox {
            Button { text: "Cancel"; flat: true; onClicked: deleteProductDialog.close() }
            Button {
                id: confirmDeleteProductButton
                objectName: "confirmDeleteProductButton"
                text: "Delete"; flat: true
                Material.foreground: AppTheme.danger
                onClicked: {
                    deleteProductDialog.close()
                    listState.deleteProduct(deleteProductDialog.productId)
                }
            }
        }
    }

    Dialog {
        id: editStoreDialog
        objectName: "editStoreDialog"
        property string storeId
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 440)
        modal: true
        font.capitalization: Font.MixedCase
        title: "Edit Store"
        KeyContract.initialFocus: storeNameField
        KeyContract.onEnter: saveStoreButton.clicked()
        function edit(store) {
            storeId = store.id
            storeNameField.text = store.name
            storeAddressField.text = store.address
            open()
        }
        ColumnLayout {
            width: editStoreDialog.availableWidth
            PlainLabel { objectName: "storeNameLabel"; text: "Store Name"; color: AppTheme.grey; font.pixelSize: AppTheme.fontCaption }
            TextField { id: storeNameField; objectName: "storeNameField"; Layout.fillWidth: true }
            PlainLabel { objectName: "storeAddressLabel"; text: "Address"; color: AppTheme.grey; font.pixelSize: AppTheme.fontCaption }
            TextField { id: storeAddressField; objectName: "storeAddressField"; Layout.fillWidth: true }
        }
        footer: DialogButtonBox {
            Button { text: "Cancel"; flat: true; onClicked: editStoreDialog.close() }
            Button {
                id: saveStoreButton
                objectName: "saveStoreButton"
                text: "Save"; flat: true
                onClicked: listState.editStore(editStoreDialog.storeId, storeNameField.text, storeAddressField.text)
            }
        }
    }

    Dialog {
        id: deleteStoreDialog
        objectName: "deleteStoreDialog"
        property string storeId
        property string storeName
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        modal: true
        font.capitalization: Font.MixedCase
        title: "Delete Store?"
        KeyContract.onEnter: continueDeleteStoreButton.clicked()
        // Enter answers the question, so the ring starts where Enter acts.
        KeyContract.initialFocus: continueDeleteStoreButton
        ColumnLayout {
            width: deleteStoreDialog.availableWidth
            PlainLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Are you sure you want to delete \"" + deleteStoreDialog.storeName + "\"?\n\n"
                      + "The store will be permanently deleted.\n\n"
                      + "Products used by other stores will be kept and this store will simply be removed from them."
            }
        }
        footer: DialogButtonBox {
            Button { text: "Cancel"; flat: true; onClicked: deleteStoreDialog.close() }
            Button {
                id: continueDeleteStoreButton
                objectName: "continueDeleteStoreButton"
                text: "Continue"
                highlighted: true
                Material.accent: AppTheme.danger
                onClicked: {
                    deleteStoreDialog.close()
                    listState.deleteStore(deleteStoreDialog.storeId, deleteStoreDialog.storeName)
                }
            }
        }
    }

    Dialog {
        id: storeTokenDialog
        objectName: "storeTokenDialog"
        property string storeId
        property string storeName
        function ask(id, name) {
            storeId = id
            storeName = name
            storeTokenField.text = ""
            open()
        }
        KeyContract.initialFocus: storeTokenField
        KeyContract.onEnter: verifyStoreTokenButton.clicked()
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        modal: true
        font.capitalization: Font.MixedCase
        closePolicy: Popup.NoAutoClose
        header: RowLayout {
            spacing: AppTheme.spacingMedium
            Item { implicitWidth: 16 }
            MaterialIcon { name: "security"; color: AppTheme.danger }
            PlainLabel { Layout.topMargin: AppTheme.spacingXLarge; Layout.bottomMargin: AppTheme.spacingMedium; text: "Confirm Store Deletion"; font.pixelSize: AppTheme.fontTitle; font.bold: true }
        }
        ColumnLayout {
            width: storeTokenDialog.availableWidth
            spacing: AppTheme.spacingMedium
            PlainLabel {
                Layout.fillWidth: true
                text: "You are deleting \"" + storeTokenDialog.storeName + "\"."
                font.bold: true
                wrapMode: Text.WordWrap
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "A 6-digit confirmation token has been sent to your email address."
                wrapMode: Text.WordWrap
            }
            PlainLabel { Layout.topMargin: AppTheme.spacingSmall; text: "Confirmation token"; font.pixelSize: AppTheme.fontCaption; color: AppTheme.grey }
            DeletionCodeField {
                id: storeTokenField
                objectName: "storeTokenField"
                Layout.fillWidth: true
            }
            PlainLabel { text: "The token expires in 5 minutes."; font.pixelSize: AppTheme.fontCaption; color: AppTheme.grey }
            PlainLabel {
                Layout.fillWidth: true
                text: "Products shared with other stores will NOT be deleted."
                font.pixelSize: AppTheme.fontCaption
                font.weight: Font.DemiBold
                color: AppTheme.accentDark
                wrapMode: Text.WordWrap
            }
        }
        footer: DialogButtonBox {
            Button { objectName: "cancelStoreTokenButton"; text: "Cancel"; flat: true; onClicked: storeTokenDialog.close() }
            Button {
                id: verifyStoreTokenButton
                objectName: "verifyStoreTokenButton"
                text: "Verify && Delete"
                highlighted: true
                Material.accent: AppTheme.danger
                onClicked: {
                    const token = listState.acceptedStoreToken(storeTokenField.text)
                    if (token === "")
                        return
                    storeTokenDialog.close()
                    listState.confirmDeleteStore(storeTokenDialog.storeId, token)
                }
            }
        }
    }

    Dialog {
        id: deleteAllDialog
        objectName: "deleteAllDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        modal: true
        font.capitalization: Font.MixedCase
        title: "Delete ALL Products?"
        KeyContract.onEnter: continueDeleteAllButton.clicked()
        // Enter answers the question, so the ring starts where Enter acts.
        KeyContract.initialFocus: continueDeleteAllButton
        ColumnLayout {
            width: deleteAllDialog.availableWidth
            PlainLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "This action is VERY DANGEROUS.\n\n"
                      + "• All products in your store(s) will be permanently deleted\n"
                      + "• This cannot be undone\n\n"
                      + "To continue, a verification token will be sent to your email."
            }
        }
        footer: DialogButtonBox {
            Button { text: "Cancel"; flat: true; onClicked: deleteAllDialog.close() }
            Button {
                id: continueDeleteAllButton
                objectName: "continueDeleteAllButton"
                text: "Continue"; flat: true
                Material.foreground: AppTheme.danger
                onClicked: {
                    deleteAllDialog.close()
                    listState.requestDeleteToken()
                }
            }
        }
    }

    Dialog {
        id: tokenInputDialog
        objectName: "tokenInputDialog"
        function clear() { productsTokenField.text = "" }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 440)
        modal: true
        font.capitalization: Font.MixedCase
        title: "Enter Verification Token"
        KeyContract.initialFocus: productsTokenField
        KeyContract.onEnter: verifyProductsTokenButton.clicked()
        TextField {
            id: productsTokenField
            objectName: "productsTokenField"
            width: tokenInputDialog.availableWidth
            placeholderText: "Enter token sent to your email"
        }
        footer: DialogButtonBox {
            Button { text: "Cancel"; flat: true; onClicked: tokenInputDialog.close() }
            Button {
                id: verifyProductsTokenButton
                objectName: "verifyProductsTokenButton"
                text: "Verify && Delete"; flat: true
                Material.foreground: AppTheme.danger
                onClicked: {
                    tokenInputDialog.close()
                    listState.confirmDeleteProducts(productsTokenField.text)
                }
            }
        }
    }

    // ---- Parts ----

    // A list, its progress indicator until the first result, or its empty text.
    component ListPane: Item {
        property bool loaded
        property string emptyText
        property int count
        BusyIndicator { anchors.centerIn: parent; visible: !parent.loaded; running: visible }
        PlainLabel {
            anchors.centerIn: parent
            visible: parent.loaded && parent.count === 0
            text: parent.emptyText
            color: AppTheme.grey
        }
    }

    component ProductCard: Rectangle {
        id: card
        required property var modelData
        objectName: "productCard_" + modelData.id
        x: (ListView.view.width - width) / 2
        width: screen.columnWidth
        implicitHeight: productRow.implicitHeight + 24
        radius: AppTheme.radiusLarge
        color: AppTheme.surface
        border.color: AppTheme.divider
        RowLayout {
            id: productRow
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.spacingLarge
            Rectangle {
                Layout.preferredWidth: 70
                Layout.preferredHeight: 70
                radius: AppTheme.radiusMedium
                color: AppTheme.background
                clip: true
                Image {
                    anchors.fill: parent
                    source: card.modelData.pictureUrl
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: card.modelData.pictureUrl !== ""
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: card.modelData.pictureUrl === ""
                    name: "image"
                    size: 32
                    color: AppTheme.muted
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingSmall
                PlainLabel { Layout.fillWidth: true; text: card.modelData.name; font.bold: true; font.pixelSize: AppTheme.fontBody; elide: Text.ElideRight }
                PlainLabel { objectName: "priceText"; text: card.modelData.priceText; color: AppTheme.accent; font.pixelSize: AppTheme.fontSmall }
                Flow {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingSmall
                    Repeater {
                        model: card.modelData.storeNames
                        delegate: Rectangle {
                            required property string modelData
                            height: 22
                            width: chipText.implicitWidth + 16
                            radius: height / 2
                            color: AppTheme.accentContainer
                            PlainLabel { id: chipText; anchors.centerIn: parent; text: parent.modelData; font.pixelSize: AppTheme.fontCaption; color: AppTheme.accentDark }
                        }
                    }
                }
            }
            CardAction {
                buttonName: "editProductButton"
                icon: "edit"
                colour: AppTheme.info
                active: true
                onActivated: listState.openProductForm(card.modelData.id)
            }
            CardAction {
                buttonName: "deleteProductButton"
                icon: "delete"
                colour: AppTheme.danger
                active: true
                onActivated: {
                    deleteProductDialog.productId = card.modelData.id
                    deleteProductDialog.productName = card.modelData.name
                    deleteProductDialog.open()
                }
            }
        }
    }

    component StoreCard: Rectangle {
        id: store
        required property var modelData
        objectName: "storeCard_" + modelData.id
        x: (ListView.view.width - width) / 2
        width: screen.columnWidth
        implicitHeight: storeRow.implicitHeight + 24
        radius: AppTheme.radiusLarge
        color: AppTheme.surface
        border.color: AppTheme.divider
        RowLayout {
            id: storeRow
            x: 16
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.spacingLarge
            MaterialIcon {
                name: store.modelData.admin ? "admin_panel_settings" : "store"
                color: store.modelData.admin ? AppTheme.admin : AppTheme.accent
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingTiny
                RowLayout {
                    spacing: AppTheme.spacingMedium
                    PlainLabel { text: store.modelData.name; font.bold: true; font.pixelSize: AppTheme.fontBody }
                    Rectangle {
                        visible: store.modelData.admin
                        width: badge.implicitWidth + 12; height: 18; radius: AppTheme.radiusSmall
                        color: AppTheme.adminContainer
                        PlainLabel { id: badge; anchors.centerIn: parent; text: "ADMIN"; font.pixelSize: AppTheme.fontCaption; font.bold: true; color: AppTheme.admin }
                    }
                }
                PlainLabel { Layout.fillWidth: true; text: store.modelData.address; color: AppTheme.grey; elide: Text.ElideRight }
            }
            CardAction {
                buttonName: "editStoreButton"
                icon: "edit"
                colour: AppTheme.info
                active: !store.modelData.admin
                tip: active ? "Edit store" : "Admin store cannot be edited"
                onActivated: editStoreDialog.edit(store.modelData)
            }
            CardAction {
                buttonName: "deleteStoreButton"
                icon: "delete"
                colour: AppTheme.danger
                active: !store.modelData.admin
                tip: active ? "Delete store" : "Admin store cannot be deleted"
                onActivated: {
                    deleteStoreDialog.storeId = store.modelData.id
                    deleteStoreDialog.storeName = store.modelData.deleteName
                    deleteStoreDialog.open()
                }
            }
        }
    }

    // An icon button whose tooltip also shows while it is disabled.
    component CardAction: Item {
        property string buttonName
        property string icon
        property color colour
        property bool active
        property string tip
        signal activated()
        implicitWidth: button.implicitWidth
        implicitHeight: button.implicitHeight
        ToolButton {
            id: button
            objectName: parent.buttonName
            anchors.fill: parent
            enabled: parent.active
            contentItem: MaterialIcon { name: button.parent.icon; color: button.enabled ? button.parent.colour : AppTheme.muted }
            onClicked: parent.activated()
        }
        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered && tip !== ""
        ToolTip.text: tip
    }
}
