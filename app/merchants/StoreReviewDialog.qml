import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The store as it will be sent, with ways back to each part of it.
Dialog {
    id: review
    objectName: "reviewDialog"

    property CreateStoreScreenState createState
    signal editName()
    signal editAddress()
    signal editLocation()
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 520)
    modal: true
    title: "Review Store"
    KeyContract.initialFocus: confirmButton
    KeyContract.onEnter: confirmButton.clicked()

    ColumnLayout {
        width: review.availableWidth
        spacing: AppTheme.spacingMedium

        ReviewRow {
            icon: "store"
            text: review.createState ? review.createState.storeName : ""
            editName: "editNameButton"
            onEdit: { review.close(); review.editName() }
        }
        ReviewRow {
            icon: "location_on"
            text: review.createState ? review.createState.address : ""
            editName: "editAddressButton"
            onEdit: { review.close(); review.editAddress() }
        }
        Pane {
            objectName: "existingProductsBox"
            Layout.fillWidth: true
            visible: review.createState !== null && review.createState.ownsAnotherStore
            padding: AppTheme.spacingMedium
            background: Rectangle { radius: AppTheme.radiusMedium; color: AppTheme.accentContainer }
            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                RowLayout {
                    spacing: AppTheme.spacingMedium
                    MaterialIcon { name: "inventory"; color: AppTheme.warning }
                    PlainLabel { text: "You already own another store." }
                }
                CheckBox {
                    objectName: "useExistingProductsBox"
                    text: "Use same products from existing store"
                    checked: review.createState !== null && review.createState.useExistingProducts
                    onToggled: review.createState.useExistingProducts = checked
                }
            }
        }
        Loader {
            objectName: "reviewMapLoader"
            Layout.fillWidth: true
            Layout.preferredHeight: 140
            // A map of its own for each opening; the positions it reports are not taken.
            active: review.visible
            sourceComponent: StoreMap {
                objectName: "reviewMap"
                mapHeight: 140
                initialLocation: review.createState ? review.createState.location : null
            }
        }
        Button {
            objectName: "editLocationButton"
            flat: true
            text: "Edit Location on Map"
            font.capitalization: Font.MixedCase
            onClicked: { review.close(); review.editLocation() }
        }
    }

    footer: DialogButtonBox {
        Button { objectName: "reviewCancelButton"; text: "Cancel"; flat: true; onClicked: review.close() }
        Button {
            id: confirmButton
            objectName: "confirmButton"
            text: "Confirm"
            flat: true
            onClicked: { review.close(); review.confirmed() }
        }
    }

    component ReviewRow: RowLayout {
        property string icon
        property string text
        property string editName
        signal edit()
        Layout.fillWidth: true
        spacing: AppTheme.spacingMedium
        MaterialIcon { name: parent.icon; color: AppTheme.grey }
        PlainLabel { Layout.fillWidth: true; text: parent.text; wrapMode: Text.WordWrap }
        Button { objectName: parent.editName; text: "Edit"; flat: true; font.capitalization: Font.MixedCase; onClicked: parent.edit() }
    }
}
