pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo
import "../shared/screen_navigation.js" as Screens

// The owner's page for one store: name, address and staff; editing and deletion.
Page {
    id: screen
    objectName: "StoreDetailsPage"

    property string storeId


    StoreDetailsPageState {
        id: storeState
        objectName: "storeDetailsState"
        storeId: screen.storeId
        onEditConfirmationRequested: (name, address) => confirmSheet.ask(
            "Edit Store?", "Update store details", AppTheme.info, () => editDialog.openWith(name, address))
        onEditDialogCloseRequested: editDialog.close()
        onTokenDialogRequested: tokenDialog.open()
        onCloseRequested: screen.StackView.view.pop()
        onStaffDetailsRequested: (storeId, staffId, ownerUid) => screen.StackView.view.push(
            Screens.url("StaffDetailsPage"), { storeId: storeId, staffId: staffId, ownerUid: ownerUid })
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
                text: "Store Details"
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
            width: Math.min(scroller.availableWidth - 40, 720)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingLarge

            Item { Layout.preferredHeight: 8 }

            DetailCard {
                ColumnLayout {
                    anchors.fill: parent
                    spacing: AppTheme.spacingSmall
                    PlainLabel {
                        objectName: "storeName"
                        Layout.fillWidth: true
                        text: storeState.storeName
                        font.pixelSize: AppTheme.fontHeadline
                        font.bold: true
                        color: AppTheme.surfaceText
                        wrapMode: Text.WordWrap
                    }
                    PlainLabel {
                        objectName: "storeAddress"
                        Layout.fillWidth: true
                        text: storeState.storeAddress
                        color: AppTheme.surfaceVariantText
                        wrapMode: Text.WordWrap
                    }
                }
            }

            DetailCard {
                RowLayout {
                    anchors.fill: parent
                    PlainLabel { Layout.fillWidth: true; text: "Staff"; font.pixelSize: AppTheme.fontBody; color: AppTheme.surfaceVariantText }
                    PlainLabel { objectName: "staffCount"; text: storeState.staffCount; font.pixelSize: AppTheme.fontBody; font.bold: true }
                }
            }

            DetailCard {
                RowLayout {
                    anchors.fill: parent
                    spacing: AppTheme.spacingLarge
                    Button {
                        objectName: "storeEditButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        flat: true
                        enabled: !storeState.admin
                        font.capitalization: Font.MixedCase
                        background: Rectangle {
                            implicitHeight: 36
                            radius: AppTheme.radiusSmall
                            color: "transparent"
                            border.color: parent.enabled ? AppTheme.info : AppTheme.outlineVariant
                        }
                        contentItem: ButtonLabel {
                            iconName: "edit"; label: "Edit"
                            colour: parent.enabled ? AppTheme.info : AppTheme.grey
                        }
                        onClicked: storeState.startEdit()
                    }
                    Button {
                        objectName: "storeDeleteButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        highlighted: true
                        enabled: !storeState.admin
                        Material.accent: AppTheme.danger
                        font.capitalization: Font.MixedCase
                        contentItem: ButtonLabel {
                            iconName: "delete"; label: "Delete"
                            colour: parent.enabled ? AppTheme.accentText : AppTheme.grey
                        }
                        onClicked: confirmSheet.ask(
                            "Delete Store?",
                            "A 6-digit confirmation token will be sent to your email before the store is deleted.",
                            AppTheme.danger, () => storeState.deleteStore())
                    }
                }
            }

            PlainLabel {
                Layout.topMargin: AppTheme.spacingMedium
                text: "Staff"
                font.pixelSize: AppTheme.fontSubtitle
                font.bold: true
                color: AppTheme.surfaceText
            }

            Repeater {
                model: storeState.staffRows
                delegate: KeyDelegate {
                    id: staffRow
                    required property var modelData
                    objectName: "staffRow_" + modelData.id
                    Layout.fillWidth: true
                    padding: AppTheme.spacingLarge
                    background: Rectangle { radius: AppTheme.radiusLarge; color: parent.down ? AppTheme.surfaceContainer : AppTheme.surface; border.color: AppTheme.divider }
                    contentItem: RowLayout {
                        spacing: AppTheme.spacingLarge
                        MaterialIcon { name: "person"; color: AppTheme.accent }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spacingTiny
                            PlainLabel { Layout.fillWidth: true; text: staffRow.modelData.name; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.surfaceText }
                            PlainLabel { Layout.fillWidth: true; text: staffRow.modelData.email; color: AppTheme.surfaceVariantText }
                            PlainLabel { Layout.fillWidth: true; text: staffRow.modelData.role; color: AppTheme.grey; font.pixelSize: AppTheme.fontCaption }
                        }
                        MaterialIcon { name: "arrow_forward_ios"; size: 18; color: AppTheme.grey }
                    }
                    onClicked: storeState.openStaff(staffRow.modelData.id)
                }
            }

            Item { Layout.preferredHeight: 24 }
        }
    }

    // The confirmation sheet: a tap outside, or "Cancel", is no.
    Popup {
        id: confirmSheet
        objectName: "confirmSheet"

        property string heading
        property string message
        property color colour
        property var onYes: null

        function ask(title, text, sheetColour, yes) {
            heading = title
            message = text
            colour = sheetColour
            onYes = yes
            open()
        }

        parent: Overlay.overlay
        modal: true
        width: Math.min(parent.width, 720)
        x: (parent.width - width) / 2
        y: parent.height - height
        padding: AppTheme.spacingXXLarge
        topPadding: AppTheme.spacingLarge
        background: Rectangle {
            color: AppTheme.surface
            radius: AppTheme.radiusXXLarge
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: AppTheme.surface }
        }
        onClosed: onYes = null
        KeyContract.onEnter: confirmSheetConfirm.clicked()
        // Enter answers the question, so the ring starts where Enter acts.
        KeyContract.initialFocus: confirmSheetConfirm

        ColumnLayout {
            anchors.fill: parent
            spacing: AppTheme.spacingLarge
            Rectangle { Layout.alignment: Qt.AlignHCenter; width: 40; height: 4; radius: height / 2; color: AppTheme.outlineVariant }
            MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "warning_amber"; size: 56; color: confirmSheet.colour }
            PlainLabel {
                objectName: "confirmSheetTitle"
                Layout.alignment: Qt.AlignHCenter
                text: confirmSheet.heading
                font.pixelSize: AppTheme.fontTitle
                font.bold: true
                color: AppTheme.surfaceText
            }
            PlainLabel {
                objectName: "confirmSheetMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: confirmSheet.message
                wrapMode: Text.WordWrap
                color: AppTheme.grey
            }
            RowLayout {
                Layout.topMargin: AppTheme.spacingMedium
                spacing: AppTheme.spacingLarge
                Button {
                    objectName: "confirmSheetCancel"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Cancel"
                    flat: true
                    font.capitalization: Font.MixedCase
                    background: Rectangle { implicitHeight: 36; radius: AppTheme.radiusSmall; color: "transparent"; border.color: AppTheme.outlineVariant }
                    onClicked: confirmSheet.close()
                }
                Button {
                    id: confirmSheetConfirm
                    objectName: "confirmSheetConfirm"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Confirm"
                    highlighted: true
                    Material.accent: confirmSheet.colour
                    font.capitalization: Font.MixedCase
                    onClicked: {
                        const yes = confirmSheet.onYes
                        confirmSheet.close()
                        if (yes)
                            yes()
                    }
                }
            }
        }
    }

    Dialog {
        id: editDialog
        font.capitalization: Font.MixedCase
        objectName: "storeEditDialog"

        function openWith(name, address) {
            nameField.text = name
            addressField.text = address
            open()
        }

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        modal: true
        title: "Edit Store"
        KeyContract.initialFocus: nameField
        KeyContract.onEnter: storeEditSave.clicked()
        ColumnLayout {
            anchors.fill: parent
            spacing: AppTheme.spacingMedium
            PlainLabel { text: "Name"; color: AppTheme.grey; font.pixelSize: AppTheme.fontCaption }
            TextField { id: nameField; objectName: "storeNameField"; Layout.fillWidth: true }
            PlainLabel { text: "Address"; color: AppTheme.grey; font.pixelSize: AppTheme.fontCaption }
            TextField { id: addressField; objectName: "storeAddressField"; Layout.fillWidth: true }
        }
        footer: DialogButtonBox {
            Button { objectName: "storeEditCancel"; text: "Cancel"; flat: true; onClicked: editDialog.close() }
            Button {
                id: storeEditSave
                objectName: "storeEditSave"
                text: "Save"
                flat: true
                onClicked: storeState.editStore(nameField.text, addressField.text)
            }
        }
    }

    Dialog {
        id: tokenDialog
        font.capitalization: Font.MixedCase
        objectName: "tokenDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        modal: true
        closePolicy: Popup.NoAutoClose
        onAboutToShow: tokenField.text = ""
        KeyContract.initialFocus: tokenField
        KeyContract.onEnter: tokenVerify.clicked()

        header: RowLayout {
            spacing: AppTheme.spacingMedium
            MaterialIcon { Layout.leftMargin: AppTheme.spacingXXLarge; Layout.topMargin: AppTheme.spacingXXLarge; name: "shield"; color: AppTheme.danger; size: 28 }
            PlainLabel {
                Layout.topMargin: AppTheme.spacingXXLarge
                Layout.fillWidth: true
                text: "Confirm Store Deletion"
                font.pixelSize: AppTheme.fontTitle
                font.bold: true
                color: AppTheme.surfaceText
            }
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: AppTheme.spacingMedium
            PlainLabel {
                Layout.fillWidth: true
                text: "A 6-digit confirmation token has been sent to your email address."
                wrapMode: Text.WordWrap
                color: AppTheme.surfaceVariantText
            }
            PlainLabel { Layout.topMargin: AppTheme.spacingSmall; text: "Confirmation token"; color: AppTheme.grey; font.pixelSize: AppTheme.fontCaption }
            DeletionCodeField {
                id: tokenField
                objectName: "tokenField"
                Layout.fillWidth: true
            }
            PlainLabel { text: "The token expires in 5 minutes."; font.pixelSize: AppTheme.fontCaption; color: AppTheme.grey }
        }
        footer: DialogButtonBox {
            Button { objectName: "tokenCancel"; text: "Cancel"; flat: true; onClicked: tokenDialog.close() }
            Button {
                id: tokenVerify
                objectName: "tokenVerify"
                text: "Verify && Delete"
                highlighted: true
                Material.accent: AppTheme.danger
                onClicked: {
                    if (!storeState.isCompleteToken(tokenField.text)) {
                        Notices.show(Notice.Warning, Notice.SnackBar, "", "Enter the 6-digit token.")
                        return
                    }
                    tokenDialog.close()
                    storeState.confirmDeletion(tokenField.text)
                }
            }
        }
    }

}
