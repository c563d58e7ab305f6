import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The product form: a new product, or an existing one in edit mode, and the CSV import.
Page {
    id: screen
    objectName: "AddEditProductScreen"

    // The product's row map in edit mode; undefined for a new product.
    property var product


    AddEditProductScreenState {
        id: formState
        objectName: "formState"
        product: screen.product
        onCloseRequested: screen.StackView.view.pop()
        onImportResultRequested: (importedLine, storesLine, skippedLines) => {
            importDialog.importedLine = importedLine
            importDialog.storesLine = storesLine
            importDialog.skippedLines = skippedLines
            importDialog.open()
        }
    }

    background: Rectangle { color: AppTheme.background }
    header: ToolBar {
        background: Rectangle { color: AppTheme.accent }
        RowLayout {
            anchors.fill: parent
            BackButton { screen: screen; Material.foreground: AppTheme.accentText }
            PlainLabel {
                objectName: "titleText"
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spacingMedium
                text: formState.editMode ? "Edit Product" : "Add Product"
                font.pixelSize: AppTheme.fontTitle
                color: AppTheme.accentText
            }
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 40, 720)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingLarge

            Item { Layout.preferredHeight: 8 }

            KeyDelegate {
                objectName: "pictureArea"
                Layout.fillWidth: true
                Layout.preferredHeight: 200
                padding: 0
                clip: true
                background: Rectangle { radius: AppTheme.radiusLarge; color: AppTheme.divider }
                onClicked: formState.pickImage()
                contentItem: Item {
                    Image {
                        id: picture
                        objectName: "picture"
                        anchors.fill: parent
                        source: formState.pictureSource
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        visible: source.toString() !== ""
                    }
                    ColumnLayout {
                        anchors.centerIn: parent
                        visible: !picture.visible
                        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "camera_alt"; size: 56; color: AppTheme.grey }
                        PlainLabel { text: "Tap to add product image"; color: AppTheme.grey }
                    }
                }
            }

            SectionTitle { text: "Product Details" }
            InputField {
                objectName: "nameField"; icon: "shopping_bag"; placeholderText: "Product name"
                text: formState.name
                onTextEdited: formState.name = text
            }
            InputField {
                objectName: "priceField"; icon: "payments"; placeholderText: "Price"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: formState.price
                onTextEdited: {
                    const typed = text
                    formState.editPrice(typed)
                    if (formState.price !== typed)
                        cursorPosition = length
                }
            }
            InputField {
                objectName: "descriptionField"; icon: "description"; placeholderText: "Description"
                text: formState.description
                onTextEdited: formState.description = text
            }
            InputField {
                objectName: "barcodeField"; icon: "qr_code"; placeholderText: "Barcode"
                text: formState.barcode
                onTextEdited: formState.barcode = text
            }

            SectionTitle { text: "Store Assignment" }
            RadioButton {
                objectName: "applyToAllRadio"
                text: "Apply to all stores"
                checked: formState.applyToAll
                onClicked: formState.chooseApplyToAll()
            }
            RadioButton {
                objectName: "individualStoresRadio"
                text: "Select individual stores"
                checked: !formState.applyToAll
                onClicked: formState.chooseIndividualStores()
            }

            StoreChoiceArea { Layout.fillWidth: true }

            Button {
                objectName: "importButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                flat: true
                enabled: !formState.busy
                font.capitalization: Font.MixedCase
                contentItem: RowLayout {
                    spacing: AppTheme.spacingMedium
                    Item { Layout.fillWidth: true }
                    MaterialIcon { name: "upload_file"; color: AppTheme.accent; size: 20 }
                    PlainLabel { text: "Import CSV Products"; color: AppTheme.accent; font.pixelSize: AppTheme.fontBody }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    radius: AppTheme.radiusMedium
                    color: "transparent"
                    border.color: AppTheme.accent
                    opacity: parent.enabled ? 1 : 0.4
                }
                onClicked: formState.importCsvProducts()
            }
            Button {
                objectName: "saveButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                Layout.bottomMargin: AppTheme.spacingHuge
                enabled: !formState.busy
                font.capitalization: Font.MixedCase
                contentItem: Item {
                    implicitHeight: 24
                    PlainLabel {
                        anchors.centerIn: parent
                        visible: !formState.busy
                        text: "Save Product"
                        color: AppTheme.accentText
                        font.pixelSize: AppTheme.fontBody
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: formState.busy
                        running: visible
                        implicitWidth: 28; implicitHeight: 28
                        Material.accent: AppTheme.accentText
                    }
                }
                background: Rectangle { radius: AppTheme.radiusMedium; color: AppTheme.accent; opacity: parent.enabled ? 1 : 0.6 }
                onClicked: formState.saveProduct()
            }
        }
    }

    Dialog {
        id: importDialog
        objectName: "importDialog"
        property string importedLine
        property string storesLine
        property var skippedLines: []

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        modal: true
        // It stays until closed: a stray click must not hide which rows were left out.
        closePolicy: Popup.CloseOnEscape
        font.capitalization: Font.MixedCase
        KeyContract.initialFocus: importDoneButton
        ColumnLayout {
            width: importDialog.availableWidth
            spacing: AppTheme.spacingLarge
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 80; height: 80; radius: width / 2
                color: AppTheme.successContainer
                MaterialIcon { anchors.centerIn: parent; name: "check_circle"; size: 52; color: AppTheme.success }
            }
            PlainLabel { Layout.alignment: Qt.AlignHCenter; text: "Import Complete"; font.pixelSize: AppTheme.fontHeadline; font.bold: true }
            PlainLabel {
                objectName: "importedText"
                Layout.fillWidth: true
                text: importDialog.importedLine
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: AppTheme.grey
            }
            PlainLabel {
                objectName: "importSkippedText"
                Layout.fillWidth: true
                visible: importDialog.skippedLines.length > 0
                text: importDialog.skippedLines.join("\n")
                wrapMode: Text.WordWrap
                color: AppTheme.dangerContainerText
            }
            PlainLabel {
                objectName: "importStoresText"
                Layout.alignment: Qt.AlignHCenter
                text: importDialog.storesLine
                color: AppTheme.grey
            }
            Button {
                id: importDoneButton
                objectName: "importDoneButton"
                Layout.fillWidth: true
                text: "Done"
                highlighted: true
                Material.accent: AppTheme.accent
                font.capitalization: Font.MixedCase
                onClicked: importDialog.close()
            }
        }
    }

    component SectionTitle: PlainLabel {
        Layout.topMargin: AppTheme.spacingMedium
        font.pixelSize: AppTheme.fontBody
        font.bold: true
        color: AppTheme.surfaceText
    }

    component InputField: TextField {
        property string icon
        Layout.fillWidth: true
        leftPadding: AppTheme.iconInset
        MaterialIcon { name: parent.icon; x: 12; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.grey }
    }

    // One content of the store choice area, faded in and out as it becomes current.
    component Fading: Item {
        property string name
        property string current
        readonly property bool shown: current === name
        readonly property real shownHeight: shown ? implicitHeight : 0
        width: parent ? parent.width : 0
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }

    // Nothing under "Apply to all stores"; else the loading, the failure, the stores or their absence.
    component StoreChoiceArea: Item {
        id: area
        readonly property string content: formState.applyToAll ? "none"
                                          : formState.storesLoading ? "loading"
                                          : formState.hasStoresProblem ? "error"
                                          : formState.storeOptions.length > 0 ? "stores" : "empty"
        implicitHeight: Math.max(loading.shownHeight, failure.shownHeight, stores.shownHeight, empty.shownHeight)

        Fading {
            id: loading
            name: "loading"
            current: area.content
            implicitHeight: 56
            BusyIndicator { objectName: "storesLoadingIndicator"; anchors.centerIn: parent; running: parent.visible }
        }
        Fading {
            id: failure
            name: "error"
            current: area.content
            implicitHeight: failureColumn.implicitHeight
            ColumnLayout {
                id: failureColumn
                width: parent.width
                PlainLabel { text: "Error loading stores:"; color: AppTheme.danger }
                PlainLabel {
                    objectName: "storeLoadErrorText"
                    Layout.fillWidth: true
                    text: formState.storesProblem
                    color: AppTheme.danger
                    wrapMode: Text.WordWrap
                }
            }
        }
        Fading {
            id: empty
            name: "empty"
            current: area.content
            implicitHeight: 40
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: "No stores found for this account"
                color: AppTheme.grey
            }
        }
        Fading {
            id: stores
            name: "stores"
            current: area.content
            implicitHeight: storePanel.implicitHeight
            Rectangle {
                id: storePanel
                width: parent.width
                implicitHeight: storeColumn.implicitHeight + 32
                radius: AppTheme.radiusLarge
                color: AppTheme.surface
                border.color: AppTheme.divider
                ColumnLayout {
                    id: storeColumn
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: AppTheme.spacingMedium
                    PlainLabel { text: "Selected Stores"; font.bold: true }
                    Flow {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingMedium
                        visible: formState.selectedStores.length > 0
                        Repeater {
                            model: formState.selectedStores
                            delegate: RemovableChip {
                                required property var modelData
                                objectName: "storeChip_" + modelData.id
                                text: modelData.name
                                removeName: "removeStoreChip"
                                onRemoveRequested: formState.removeStore(modelData.id)
                            }
                        }
                    }
                    PlainLabel {
                        visible: formState.selectedStores.length === 0
                        text: "No stores selected"
                        color: AppTheme.grey
                    }
                    PlainLabel { Layout.topMargin: AppTheme.spacingSmall; text: "Tap Store To Select"; font.bold: true }
                    Repeater {
                        model: formState.storeOptions
                        delegate: KeyDelegate {
                            required property var modelData
                            objectName: "storeTile_" + modelData.id
                            Layout.fillWidth: true
                            horizontalPadding: AppTheme.spacingLarge
                            verticalPadding: AppTheme.spacingMedium
                            background: Rectangle {
                                radius: AppTheme.radiusMedium
                                color: modelData.selected ? AppTheme.accentContainer : AppTheme.surface
                                border.color: modelData.selected ? AppTheme.accent : AppTheme.border
                            }
                            onClicked: formState.toggleStore(modelData.id)
                            contentItem: RowLayout {
                                spacing: AppTheme.spacingLarge
                                MaterialIcon { name: "store"; color: AppTheme.accent }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: AppTheme.spacingTiny
                                    PlainLabel { Layout.fillWidth: true; text: modelData.name; font.bold: true; elide: Text.ElideRight }
                                    PlainLabel {
                                        Layout.fillWidth: true
                                        visible: modelData.address !== ""
                                        text: modelData.address
                                        font.pixelSize: AppTheme.fontCaption
                                        color: AppTheme.grey
                                        elide: Text.ElideRight
                                    }
                                }
                                MaterialIcon {
                                    name: modelData.selected ? "check_circle" : "radio_button_unchecked"
                                    color: modelData.selected ? AppTheme.success : AppTheme.muted
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
