pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The owner creates a staff or manager account for one of their stores.
Page {
    id: screen
    objectName: "AddStaffScreen"


    AddStaffScreenState {
        id: staffState
        objectName: "addStaffState"
        name: nameField.text
        email: emailField.text
        password: passwordField.text
        confirmPassword: confirmField.text
        onSuccessDialogRequested: successDialog.open()
    }

    background: Rectangle { color: AppTheme.background }
    header: ToolBar {
        background: Rectangle { color: AppTheme.surface }
        RowLayout {
            anchors.fill: parent
            BackButton { screen: screen }
            PlainLabel {
                Layout.fillWidth: true
                Layout.leftMargin: screen.StackView.index > 0 ? 0 : AppTheme.spacingXLarge
                text: "Add Staff"
                font.pixelSize: AppTheme.fontHeadline
                color: AppTheme.surfaceText
            }
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 40, 640)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingXLarge

            Item { Layout.preferredHeight: 8 }

            RowLayout {
                spacing: AppTheme.spacingLarge
                Rectangle {
                    width: 56; height: 56; radius: width / 2
                    color: AppTheme.accentContainer
                    MaterialIcon { anchors.centerIn: parent; name: "person_add"; size: 30; color: AppTheme.accent }
                }
                ColumnLayout {
                    spacing: AppTheme.spacingSmall
                    PlainLabel { text: "Create Staff Account"; font.pixelSize: AppTheme.fontHeadline; font.bold: true; color: AppTheme.surfaceText }
                    PlainLabel { text: "Add staff members and assign them to a branch."; color: AppTheme.grey }
                }
            }

            Pane {
                Layout.fillWidth: true
                padding: AppTheme.spacingXLarge
                background: Rectangle { radius: AppTheme.radiusXLarge; color: AppTheme.surface; border.color: AppTheme.divider }
                ColumnLayout {
                    anchors.fill: parent
                    spacing: AppTheme.spacingLarge
                    StaffField { id: nameField; objectName: "nameField"; hint: "Full Name"; icon: "person" }
                    StaffField {
                        id: emailField; objectName: "emailField"; hint: "Email Address"; icon: "email"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                    }
                    StaffField {
                        id: passwordField; objectName: "passwordField"; hint: "Password"; icon: "lock"
                        obscure: true
                        hidden: staffState.passwordHidden
                        onToggleHidden: staffState.passwordHidden = !staffState.passwordHidden
                    }
                    StaffField {
                        id: confirmField; objectName: "confirmPasswordField"; hint: "Confirm Password"; icon: "lock"
                        obscure: true
                        hidden: staffState.confirmationHidden
                        onToggleHidden: staffState.confirmationHidden = !staffState.confirmationHidden
                    }

                    BusyIndicator {
                        objectName: "storesLoading"
                        Layout.alignment: Qt.AlignHCenter
                        visible: !staffState.storesLoaded
                        running: visible
                    }
                    KeyDelegate {
                        objectName: "storePicker"
                        Layout.fillWidth: true
                        visible: staffState.storesLoaded
                        padding: AppTheme.spacingLarge
                        background: Rectangle { radius: AppTheme.radiusMedium; color: "transparent"; border.color: AppTheme.outlineVariant }
                        contentItem: RowLayout {
                            spacing: AppTheme.spacingLarge
                            MaterialIcon { name: "store"; color: AppTheme.grey }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: AppTheme.spacingTiny
                                PlainLabel { text: "Select Store"; font.pixelSize: AppTheme.fontCaption; color: AppTheme.grey }
                                PlainLabel {
                                    objectName: "selectedStoreLabel"
                                    Layout.fillWidth: true
                                    text: staffState.hasSelectedStore ? staffState.selectedStoreName : "Choose a store"
                                    color: staffState.hasSelectedStore ? AppTheme.surfaceText : AppTheme.grey
                                    font.pixelSize: AppTheme.fontBody
                                    elide: Text.ElideRight
                                }
                            }
                            MaterialIcon { name: "arrow_drop_down"; color: AppTheme.grey }
                        }
                        onClicked: {
                            staffState.openStorePicker()
                            storeSheet.open()
                        }
                    }

                    ComboBox {
                        id: rolePicker
                        objectName: "rolePicker"
                        Layout.fillWidth: true
                        textRole: "text"
                        valueRole: "value"
                        model: [{ text: "Staff", value: "staff" }, { text: "Manager", value: "manager" }]
                        currentIndex: count > 0 ? indexOfValue(staffState.role) : -1
                        onActivated: staffState.role = currentValue
                    }
                }
            }

            Button {
                objectName: "createButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 54
                Layout.bottomMargin: AppTheme.spacingHuge
                highlighted: true
                Material.accent: AppTheme.accent
                enabled: !staffState.busy
                text: staffState.busy ? "" : "Create Staff Account"
                font.pixelSize: AppTheme.fontBody
                font.capitalization: Font.MixedCase
                onClicked: staffState.saveStaff()
                BusyIndicator {
                    objectName: "createBusy"
                    anchors.centerIn: parent
                    width: 28; height: 28
                    visible: staffState.busy
                    running: visible
                }
            }
        }
    }

    // The store picker's bottom sheet: a search over the owner's stores.
    Popup {
        id: storeSheet
        objectName: "storeSheet"
        parent: Overlay.overlay
        modal: true
        width: Math.min(parent.width, 720)
        x: (parent.width - width) / 2
        height: Math.min(500, sheetColumn.implicitHeight + topPadding + bottomPadding)
        y: parent.height - height
        padding: AppTheme.spacingXLarge
        // Enter takes the only store the search leaves.
        KeyContract.onEnter: if (staffState.shownStores.length === 1) {
            staffState.chooseStore(staffState.shownStores[0].id)
            storeSheet.close()
        }
        background: Rectangle { color: AppTheme.surface; radius: AppTheme.radiusXLarge; Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: AppTheme.surface } }

        ColumnLayout {
            id: sheetColumn
            anchors.fill: parent
            spacing: AppTheme.spacingMedium
            TextField {
                id: storeSearchField
                objectName: "storeSearchField"
                Layout.fillWidth: true
                placeholderText: "Search store..."
                leftPadding: AppTheme.iconInset
                text: staffState.searchText
                onTextEdited: staffState.searchText = text
                MaterialIcon { name: "search"; x: 12; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.grey }
            }
            KeyList {
                objectName: "storeList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitHeight: count * 52
                clip: true
                model: staffState.shownStores
                delegate: KeyDelegate {
                    id: storeEntry
                    required property var modelData
                    readonly property bool chosen: modelData.id === staffState.selectedStoreId
                    objectName: "storeEntry_" + modelData.id
                    width: ListView.view.width
                    height: 52
                    highlighted: chosen
                    contentItem: RowLayout {
                        spacing: AppTheme.spacingLarge
                        MaterialIcon { name: "store"; color: storeEntry.chosen ? AppTheme.accent : AppTheme.grey }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: storeEntry.modelData.name
                            font.bold: storeEntry.chosen
                            color: AppTheme.surfaceText
                            elide: Text.ElideRight
                        }
                        MaterialIcon { visible: storeEntry.chosen; name: "check"; color: AppTheme.accent }
                    }
                    onClicked: {
                        staffState.chooseStore(modelData.id)
                        storeSheet.close()
                    }
                }
            }
        }
    }

    NoticeDialog {
        id: successDialog
        objectName: "successDialog"
        iconName: "check_circle"
        heading: "Success"
        message: "Staff account created successfully."
        colour: AppTheme.success
        onClosed: screen.StackView.view.pop()
    }

    component StaffField: TextField {
        property string hint
        property string icon
        property bool obscure: false
        property bool hidden: false
        signal toggleHidden()

        Layout.fillWidth: true
        placeholderText: hint
        leftPadding: AppTheme.iconInset
        rightPadding: obscure ? AppTheme.iconInset : AppTheme.spacingLarge
        echoMode: obscure && hidden ? TextInput.Password : TextInput.Normal
        inputMethodHints: obscure ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase : Qt.ImhNone
        MaterialIcon { name: parent.icon; x: 12; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.grey }
        ToolButton {
            objectName: parent.objectName + "Toggle"
            // Out of the tab order: keys typed on it would land in the password behind it.
            focusPolicy: Qt.NoFocus
            visible: parent.obscure
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            contentItem: MaterialIcon { name: parent.parent.hidden ? "visibility_off" : "visibility"; color: AppTheme.grey }
            onClicked: parent.toggleHidden()
        }
    }
}
