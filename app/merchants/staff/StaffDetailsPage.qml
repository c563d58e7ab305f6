import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// One staff member of a store: the account, its bound device and last login; edit, delete, unlock.
Page {
    id: screen
    objectName: "StaffDetailsPage"

    property string storeId
    property string staffId
    property string ownerUid


    StaffDetailsPageState {
        id: staffState
        objectName: "staffDetailsState"
        storeId: screen.storeId
        staffId: screen.staffId
        ownerUid: screen.ownerUid
        onCloseRequested: screen.StackView.view.pop()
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
                text: "Staff Details"
                font.pixelSize: AppTheme.fontHeadline
                color: AppTheme.surfaceText
            }
        }
    }

    BusyIndicator {
        objectName: "busyIndicator"
        anchors.centerIn: parent
        visible: staffState.busy
        running: visible
    }

    ScrollView {
        id: scroller
        objectName: "staffBody"
        anchors.fill: parent
        contentWidth: availableWidth
        visible: !staffState.busy

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 40, 720)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingLarge

            Item { Layout.preferredHeight: 8 }

            DetailCard {
                ColumnLayout {
                    anchors.fill: parent
                    spacing: AppTheme.spacingXLarge
                    RowLayout {
                        spacing: AppTheme.spacingXLarge
                        Rectangle {
                            width: 64; height: 64; radius: width / 2
                            color: AppTheme.accentContainer
                            PlainLabel {
                                objectName: "avatarLetter"
                                anchors.centerIn: parent
                                text: staffState.avatarLetter
                                font.pixelSize: AppTheme.fontDisplay
                                font.bold: true
                                color: AppTheme.accent
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spacingSmall
                            PlainLabel {
                                objectName: "staffName"
                                Layout.fillWidth: true
                                text: staffState.staffName
                                font.pixelSize: AppTheme.fontTitle
                                font.bold: true
                                color: AppTheme.surfaceText
                                elide: Text.ElideRight
                            }
                            PlainLabel { objectName: "staffEmail"; text: staffState.staffEmail; color: AppTheme.surfaceVariantText }
                            PlainLabel { objectName: "staffRole"; text: staffState.staffRole; color: AppTheme.grey; font.pixelSize: AppTheme.fontCaption }
                        }
                    }
                    Button {
                        objectName: "unlockButton"
                        Layout.fillWidth: true
                        highlighted: true
                        Material.accent: AppTheme.success
                        font.capitalization: Font.MixedCase
                        contentItem: ButtonLabel { iconName: "lock_open"; label: "Unlock Device" }
                        onClicked: unlockDialog.open()
                    }
                }
            }

            InfoCard { objectName: "lastLoginCard"; label: "Last Login"; value: staffState.lastLogin }
            InfoCard { objectName: "deviceNameCard"; label: "Device Name"; value: staffState.deviceName }
            InfoCard { objectName: "platformCard"; label: "Platform"; value: staffState.platform }
            InfoCard { objectName: "deviceIdCard"; label: "Device ID"; value: staffState.deviceId }

            RowLayout {
                Layout.topMargin: AppTheme.spacingMedium
                Layout.bottomMargin: AppTheme.spacingXXLarge
                spacing: AppTheme.spacingLarge
                Button {
                    objectName: "staffEditButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    highlighted: true
                    Material.accent: AppTheme.accent
                    font.capitalization: Font.MixedCase
                    contentItem: ButtonLabel { iconName: "edit"; label: "Edit" }
                    onClicked: editDialog.openFor(staffState.mergedName, staffState.mergedRole)
                }
                Button {
                    objectName: "staffDeleteButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    highlighted: true
                    Material.accent: AppTheme.danger
                    font.capitalization: Font.MixedCase
                    contentItem: ButtonLabel { iconName: "delete"; label: "Delete" }
                    onClicked: deleteDialog.open()
                }
            }
        }
    }

    Dialog {
        id: editDialog
        font.capitalization: Font.MixedCase
        objectName: "staffEditDialog"

        property string chosenRole

        function openFor(name, role) {
            nameField.text = name
            chosenRole = role
            roleField.currentIndex = roleField.indexOfValue(role)
            open()
        }

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        modal: true
        title: "Edit Staff"
        KeyContract.initialFocus: nameField
        KeyContract.onEnter: staffEditSave.clicked()
        ColumnLayout {
            anchors.fill: parent
            spacing: AppTheme.spacingLarge
            PlainLabel { text: "Name"; color: AppTheme.grey; font.pixelSize: AppTheme.fontCaption }
            TextField { id: nameField; objectName: "staffNameField"; Layout.fillWidth: true }
            ComboBox {
                id: roleField
                objectName: "staffRoleField"
                Layout.fillWidth: true
                textRole: "text"
                valueRole: "value"
                model: [{ text: "Staff", value: "staff" }, { text: "Manager", value: "manager" }]
                onActivated: editDialog.chosenRole = currentValue || "staff"
            }
        }
        footer: DialogButtonBox {
            Button { objectName: "staffEditCancel"; text: "Cancel"; flat: true; onClicked: editDialog.close() }
            Button {
                id: staffEditSave
                objectName: "staffEditSave"
                text: "Save"
                flat: true
                onClicked: {
                    editDialog.close()
                    staffState.editStaff(nameField.text, editDialog.chosenRole)
                }
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "staffDeleteDialog"
        title: "Delete Staff"
        text: "This action is permanent. Do you want to continue?"
        confirmText: "Delete"
        confirmColour: AppTheme.danger
        onConfirmed: staffState.deleteStaff()
    }

    ConfirmDialog {
        id: unlockDialog
        objectName: "unlockDialog"
        title: "Unlock Device"
        text: "Are you sure you want to unlock this staff device?\n\n" + staffState.mergedEmail
        confirmText: "Unlock"
        confirmColour: AppTheme.success
        onConfirmed: staffState.unlockDevice()
    }


    component InfoCard: DetailCard {
        id: info
        property string label
        property string value
        RowLayout {
            anchors.fill: parent
            spacing: AppTheme.spacingLarge
            PlainLabel { text: info.label; color: AppTheme.surfaceVariantText; font.pixelSize: AppTheme.fontBody }
            PlainLabel {
                objectName: info.objectName + "Value"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: info.value
                font.bold: true
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.surfaceText
                elide: Text.ElideMiddle
            }
        }
    }

    // A question with "Cancel" and a coloured confirming button; a tap outside is no answer.
    component ConfirmDialog: Dialog {
        id: question
        font.capitalization: Font.MixedCase
        property string text
        property string confirmText
        property color confirmColour
        signal confirmed()

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        modal: true
        KeyContract.onEnter: confirmButton.clicked()
        // Enter answers the question, so the ring starts where Enter acts.
        KeyContract.initialFocus: confirmButton
        PlainLabel {
            objectName: question.objectName + "Text"
            width: question.availableWidth
            text: question.text
            wrapMode: Text.WordWrap
            color: AppTheme.surfaceVariantText
        }
        footer: DialogButtonBox {
            Button { objectName: question.objectName + "Cancel"; text: "Cancel"; flat: true; onClicked: question.close() }
            Button {
                id: confirmButton
                objectName: question.objectName + "Confirm"
                text: question.confirmText
                highlighted: true
                Material.accent: question.confirmColour
                onClicked: {
                    question.close()
                    question.confirmed()
                }
            }
        }
    }
}
