import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The owner's form for a new store: name, hours, payout account, address and map location.
Page {
    id: screen
    objectName: "CreateStoreScreen"


    CreateStoreScreenState {
        id: form
        objectName: "createStoreState"
        onReviewRequested: reviewDialog.open()
        onStoreCreatedDialogRequested: name => successDialog.show(name)
    }
    Component.onCompleted: form.checkExistingStore()

    header: ToolBar {
        Material.background: AppTheme.surface
        Material.foreground: AppTheme.surfaceText
        BackButton { screen: screen; anchors.left: parent.left; anchors.verticalCenter: parent.verticalCenter }
        PlainLabel {
            anchors.centerIn: parent
            text: "Create Store"
            font.pixelSize: AppTheme.fontTitle
            font.bold: true
        }
    }
    background: Rectangle { color: AppTheme.background }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 32, 760)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingLarge

            Item { Layout.preferredHeight: 4 }
            Pane {
                Layout.fillWidth: true
                padding: AppTheme.spacingXLarge
                background: Rectangle {
                    radius: AppTheme.radiusXLarge
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: AppTheme.accentLight }
                        GradientStop { position: 1; color: AppTheme.accent }
                    }
                }
                ColumnLayout {
                    anchors.fill: parent
                    spacing: AppTheme.spacingSmall
                    PlainLabel { text: "Open Your Store"; font.pixelSize: AppTheme.fontHeadline; font.bold: true; color: AppTheme.accentText }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: "Create your business location, add products and start selling instantly."
                        color: AppTheme.accentContainer
                        wrapMode: Text.WordWrap
                    }
                }
            }

            SectionTitle { text: "Store Information" }
            InputCard {
                IconField {
                    id: nameField
                    objectName: "storeNameField"
                    icon: "store"
                    placeholderText: "Enter store name"
                    text: form.storeName
                    onTextEdited: form.storeName = text
                }
            }

            SectionTitle { text: "Business Hours" }
            InputCard {
                TimeField {
                    objectName: "openingTimeField"
                    icon: "wb_sunny"
                    placeholderText: "Opening time"
                    text: form.openingTime
                    onPickRequested: timePicker.pick("opening")
                }
                Divider {}
                TimeField {
                    objectName: "closingTimeField"
                    icon: "nights_stay"
                    placeholderText: "Closing time"
                    text: form.closingTime
                    onPickRequested: timePicker.pick("closing")
                }
                Button {
                    objectName: "addHoursButton"
                    Layout.alignment: Qt.AlignRight
                    flat: true
                    text: "Add Hours"
                    font.capitalization: Font.MixedCase
                    contentItem: RowLayout {
                        spacing: AppTheme.spacingSmall
                        MaterialIcon { name: "add"; size: 18; color: AppTheme.accent }
                        PlainLabel { text: "Add Hours"; color: AppTheme.accent; font.bold: true }
                    }
                    onClicked: form.addHours()
                }
            }
            Flow {
                objectName: "hoursChips"
                Layout.fillWidth: true
                spacing: AppTheme.spacingMedium
                visible: form.businessHours.length > 0
                Repeater {
                    model: form.businessHours
                    delegate: RemovableChip {
                        required property var modelData
                        required property int index
                        objectName: "hoursChip" + index
                        text: modelData.open + " - " + modelData.close
                        removeName: "removeHours" + index
                        onRemoveRequested: form.removeHours(index)
                    }
                }
            }

            SectionTitle { text: "Payout Account" }
            InputCard {
                IconField {
                    objectName: "accountNameField"
                    icon: "person"
                    placeholderText: "Account Name"
                    text: form.accountName
                    onTextEdited: form.accountName = text
                }
                Divider {}
                IconField {
                    objectName: "accountNumberField"
                    icon: "numbers"
                    placeholderText: "Account Number"
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: form.accountNumber
                    onTextEdited: form.accountNumber = text
                }
                Divider {}
                KeyDelegate {
                    objectName: "bankPicker"
                    Layout.fillWidth: true
                    leftPadding: AppTheme.spacingLarge
                    contentItem: RowLayout {
                        spacing: AppTheme.spacingLarge
                        MaterialIcon { name: "account_balance"; color: AppTheme.grey }
                        ColumnLayout {
                            spacing: 0
                            PlainLabel { text: "Bank Name"; font.pixelSize: AppTheme.fontCaption; color: AppTheme.grey }
                            PlainLabel {
                                objectName: "bankPickerText"
                                text: form.bankName !== "" ? form.bankName : "Select your bank"
                                color: form.bankName !== "" ? AppTheme.surfaceText : AppTheme.grey
                                font.pixelSize: AppTheme.fontBody
                            }
                        }
                        Item { Layout.fillWidth: true }
                        MaterialIcon { name: "arrow_drop_down"; color: AppTheme.grey }
                    }
                    onClicked: bankSheet.open()
                }
            }

            InputCard {
                IconField {
                    id: addressField
                    objectName: "addressField"
                    icon: "location_on"
                    placeholderText: "Search address"
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    text: form.address
                    onTextEdited: form.addressEdited(text)
                    // Down walks into the suggestions, Up back out; Enter takes the one reached.
                    Keys.onDownPressed: predictionChoices.focusChoice(0)
                }
            }
            InputCard {
                objectName: "predictionsCard"
                visible: form.predictions.length > 0
                Repeater {
                    id: predictionChoices
                    function focusChoice(index) {
                        if (index < 0)
                            addressField.forceActiveFocus(Qt.BacktabFocusReason)
                        else if (index < count)
                            itemAt(index).choice.forceActiveFocus(Qt.TabFocusReason)
                    }
                    model: form.predictions
                    delegate: ColumnLayout {
                        required property var modelData
                        required property int index
                        readonly property alias choice: choice
                        Layout.fillWidth: true
                        spacing: 0
                        Divider { visible: index > 0 }
                        ItemDelegate {
                            id: choice
                            objectName: "prediction" + index
                            Layout.fillWidth: true
                            highlighted: visualFocus
                            Keys.onDownPressed: predictionChoices.focusChoice(index + 1)
                            Keys.onUpPressed: predictionChoices.focusChoice(index - 1)
                            contentItem: RowLayout {
                                spacing: AppTheme.spacingLarge
                                MaterialIcon { name: "place"; color: AppTheme.accent }
                                PlainLabel {
                                    Layout.fillWidth: true
                                    text: String(modelData.description ?? "")
                                    elide: Text.ElideRight
                                }
                            }
                            onClicked: form.selectPlace(String(modelData.place_id ?? ""), String(modelData.description ?? ""))
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingSmall
                SectionTitle { text: "Choose Location"; Layout.fillWidth: true }
                Rectangle {
                    objectName: "locationSelectedBadge"
                    visible: form.location !== null && form.location !== undefined
                    radius: AppTheme.radiusMedium
                    color: AppTheme.successContainer
                    implicitWidth: badgeText.implicitWidth + 16
                    implicitHeight: 22
                    PlainLabel { id: badgeText; anchors.centerIn: parent; text: "Location Selected"; color: AppTheme.success; font.pixelSize: AppTheme.fontCaption }
                }
            }
            Pane {
                Layout.fillWidth: true
                Layout.preferredHeight: 380
                padding: 0
                clip: true
                background: Rectangle { radius: AppTheme.radiusLarge; color: AppTheme.surface }
                StoreMap {
                    id: screenMap
                    objectName: "screenMap"
                    anchors.fill: parent
                    mapHeight: 380
                    page: scroller.contentItem
                    initialLocation: form.location
                    onLocationPicked: position => form.mapLocationPicked(position)
                }
                Rectangle {
                    x: 16; y: 16
                    width: parent.width - 32
                    height: hintRow.implicitHeight + 16
                    radius: AppTheme.radiusMedium
                    color: AppTheme.faded(AppTheme.surface, 0.9)
                    RowLayout {
                        id: hintRow
                        anchors.fill: parent
                        anchors.margins: AppTheme.spacingMedium
                        spacing: AppTheme.spacingMedium
                        MaterialIcon { name: "touch_app"; size: 20; color: AppTheme.accent }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: "Tap anywhere on the map to set your exact store location."
                            wrapMode: Text.WordWrap
                            font.pixelSize: AppTheme.fontCaption
                        }
                    }
                }
            }

            Button {
                objectName: "createStoreButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 54
                Layout.bottomMargin: AppTheme.spacingHuge
                highlighted: true
                Material.accent: AppTheme.accent
                font.capitalization: Font.MixedCase
                onClicked: if (!form.saving) form.showPreviewDialog()
                contentItem: Item {
                    implicitHeight: 24
                    BusyIndicator {
                        objectName: "savingSpinner"
                        anchors.centerIn: parent
                        visible: form.saving
                        running: visible
                        implicitWidth: 28; implicitHeight: 28
                        Material.accent: AppTheme.accentText
                    }
                    RowLayout {
                        anchors.centerIn: parent
                        visible: !form.saving
                        spacing: AppTheme.spacingMedium
                        MaterialIcon { name: "store"; color: AppTheme.accentText }
                        PlainLabel { text: "Create Store"; color: AppTheme.accentText; font.pixelSize: AppTheme.fontBody; font.bold: true }
                    }
                }
            }
        }
    }

    TimePickerDialog {
        id: timePicker
        onPicked: (hour, minute) => {
            if (target === "opening")
                form.openingTime = form.timeText(hour, minute)
            else
                form.closingTime = form.timeText(hour, minute)
        }
    }

    BankPickerSheet {
        id: bankSheet
        createState: form
        onChosen: bank => form.chooseBank(bank)
    }

    StoreReviewDialog {
        id: reviewDialog
        createState: form
        onEditName: editDialog.edit("Edit Store Name", form.storeName, false)
        onEditAddress: editDialog.edit("Edit Address", form.address, true)
        onEditLocation: form.editLocation()
        onConfirmed: form.saveStore()
    }

    Dialog {
        id: editDialog
        objectName: "editTextDialog"
        property bool editsAddress
        function edit(title, text, address) {
            editDialog.title = title
            editsAddress = address
            editField.text = text
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 440)
        modal: true
        KeyContract.initialFocus: editField
        KeyContract.onEnter: editSaveButton.clicked()
        TextField { id: editField; objectName: "editTextField"; width: editDialog.availableWidth }
        footer: DialogButtonBox {
            Button { objectName: "editCancelButton"; text: "Cancel"; flat: true; onClicked: editDialog.close() }
            Button {
                id: editSaveButton
                objectName: "editSaveButton"
                text: "Save"
                flat: true
                onClicked: {
                    editDialog.close()
                    if (editDialog.editsAddress)
                        form.editAddress(editField.text)
                    else
                        form.editStoreName(editField.text)
                }
            }
        }
    }

    Dialog {
        id: successDialog
        objectName: "storeCreatedDialog"
        property string storeName
        function show(name) { storeName = name; open() }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        modal: true
        closePolicy: Popup.NoAutoClose
        KeyContract.initialFocus: awesomeButton
        // Back to the dashboard, unless the owner has left already.
        onClosed: if (screen.StackView.status === StackView.Active) screen.StackView.view.pop()
        ColumnLayout {
            width: successDialog.availableWidth
            spacing: AppTheme.spacingLarge
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 80; implicitHeight: 80
                radius: width / 2
                gradient: Gradient {
                    GradientStop { position: 0; color: AppTheme.success }
                    GradientStop { position: 1; color: AppTheme.success }
                }
                MaterialIcon { anchors.centerIn: parent; name: "check"; color: AppTheme.accentText; size: 48 }
            }
            PlainLabel { Layout.alignment: Qt.AlignHCenter; text: "Store Created!"; font.pixelSize: AppTheme.fontHeadline; font.bold: true }
            PlainLabel {
                objectName: "storeCreatedText"
                Layout.fillWidth: true
                text: successDialog.storeName + " is now live and ready for customers."
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "A confirmation email has been sent to your account."
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.grey
            }
            Button {
                id: awesomeButton
                objectName: "awesomeButton"
                Layout.fillWidth: true
                highlighted: true
                Material.accent: AppTheme.success
                text: "Awesome"
                font.capitalization: Font.MixedCase
                onClicked: successDialog.close()
            }
        }
    }


    component SectionTitle: PlainLabel {
        font.pixelSize: AppTheme.fontBody
        font.bold: true
        color: AppTheme.surfaceText
        Layout.topMargin: AppTheme.spacingSmall
    }
    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: AppTheme.border
    }
    component InputCard: Pane {
        default property alias fields: column.data
        Layout.fillWidth: true
        padding: AppTheme.spacingMedium
        background: Rectangle { radius: AppTheme.radiusLarge; color: AppTheme.surface; border.color: AppTheme.divider }
        ColumnLayout { id: column; anchors.fill: parent; spacing: 0 }
    }
    component IconField: TextField {
        property string icon
        Layout.fillWidth: true
        leftPadding: AppTheme.iconInset
        background: Item {}
        MaterialIcon { name: parent.icon; x: 12; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.grey }
    }

    // A time is picked, not typed: a tap, Enter or Space opens the picker.
    component TimeField: IconField {
        signal pickRequested()
        readOnly: true
        TapHandler { onTapped: parent.pickRequested() }
        Keys.onReturnPressed: pickRequested()
        Keys.onEnterPressed: pickRequested()
        Keys.onSpacePressed: pickRequested()
    }
}
