pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// Every purchased item is scanned (or its code typed) here; the completed sale closes it, and so
// does a purchase abandoned (Escape or ABANDON PURCHASE, confirmed) while no completion runs.
Popup {
    id: dialog
    objectName: "itemVerificationDialog"

    property StaffDashboardState dashboard


    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 580)
    height: Math.min(implicitHeight, parent.height - 48)
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: AppTheme.spacingXXLarge
    background: Rectangle { radius: AppTheme.radiusXXLarge; color: AppTheme.surface }

    onAboutToShow: {
        dialogState.opened()
        dashboard.itemVerificationShown()
    }
    onOpened: codeField.forceActiveFocus()
    onAboutToHide: dialogState.closing()

    // Keys of a scan that closed a result dialog above this one ("" for Enter).
    function takeKeys(text) {
        if (!opened || dialogState.allVerified)
            return
        codeField.forceActiveFocus()
        if (text === "") {
            dialogState.verifyEnteredItem()
            return
        }
        codeField.insert(codeField.cursorPosition, text)
        dialogState.codeEdited(codeField.text)
    }

    function askToAbandon() {
        if (dashboard.canAbandon)
            abandonConfirm.open()
    }

    ConfirmDialog {
        id: abandonConfirm
        objectName: "abandonConfirmDialog"
        message: "Abandon this purchase? Its items stay unverified and the counter gets ready for the next shopper."
        acceptText: "ABANDON PURCHASE"
        scanMeansNo: true
        onConfirmed: dialog.dashboard.abandonPurchase()
        onScanned: (text) => dialog.takeKeys(text)
        onClosed: {
            if (dialog.opened)
                codeField.forceActiveFocus()
            else
                dialog.dashboard.keepScannerReady()
        }
    }

    ItemVerificationDialogState {
        id: dialogState
        objectName: "itemVerificationState"
        dashboard: dialog.dashboard
        keysOutsideField: dialog.activeFocus && !codeField.activeFocus
        onCodeCleared: codeField.text = ""
        onCodeFocusRequested: codeField.forceActiveFocus()
    }

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingLarge
        Keys.onEscapePressed: dialog.askToAbandon()

        RowLayout {
            spacing: AppTheme.spacingMedium
            MaterialIcon { name: "verified_user"; color: AppTheme.accent; size: 30 }
            PlainLabel {
                Layout.fillWidth: true
                text: "Verify Purchased Items"
                font.pixelSize: AppTheme.fontHeadline
                font.bold: true
                color: AppTheme.surfaceText
            }
        }
        PlainLabel {
            Layout.fillWidth: true
            text: "Scan every physical item purchased by the customer."
            color: AppTheme.grey
            wrapMode: Text.WordWrap
        }

        Rectangle {
            objectName: "verificationProgress"
            Layout.fillWidth: true
            implicitHeight: 52
            radius: AppTheme.radiusLarge
            color: dialogState.allVerified ? AppTheme.successContainer : AppTheme.accentContainer
            border.color: dialogState.allVerified ? AppTheme.successOutline : AppTheme.accentOutline
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: AppTheme.spacingLarge
                spacing: AppTheme.spacingMedium
                MaterialIcon {
                    name: dialogState.allVerified ? "check_circle" : "pending"
                    color: dialogState.allVerified ? AppTheme.success : AppTheme.warning
                }
                PlainLabel {
                    objectName: "verificationCount"
                    Layout.fillWidth: true
                    text: dialogState.totalScanned + " / " + dialogState.totalRequired + " items verified"
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    color: dialogState.allVerified ? AppTheme.success : AppTheme.accentContainerText
                }
            }
        }

        // What the counter is doing for this purchase: an item being checked, or what went wrong.
        RowLayout {
            objectName: "verificationStatus"
            Layout.fillWidth: true
            visible: dialog.dashboard.itemChecks.checking || dialog.dashboard.statusKind === StatusLine.Error
            spacing: AppTheme.spacingMedium
            BusyIndicator {
                objectName: "checkingItemIndicator"
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                padding: 0
                visible: dialog.dashboard.itemChecks.checking
                running: visible
            }
            PlainLabel {
                objectName: "verificationStatusText"
                Layout.fillWidth: true
                text: dialog.dashboard.itemChecks.checking ? "Checking item..." : dialog.dashboard.statusMessage
                font.bold: true
                color: dialog.dashboard.itemChecks.checking ? AppTheme.accentContainerText : AppTheme.danger
                wrapMode: Text.WordWrap
            }
        }

        // While the completion waits for the backend, for how long.
        PlainLabel {
            objectName: "completionWait"
            Layout.fillWidth: true
            visible: dialog.dashboard.phase === CounterPhase.Completing
            text: "Completing sale... waiting " + dialog.dashboard.completionWait.seconds + " s"
            font.bold: true
            color: AppTheme.accentContainerText
            horizontalAlignment: Text.AlignHCenter
        }

        // The only part that gives way on a small window: it scrolls, the actions stay in view.
        ListView {
            id: rows
            objectName: "verificationRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: Math.min(contentHeight, 68)
            Layout.preferredHeight: Math.min(contentHeight, 330)
            Layout.maximumHeight: Math.min(contentHeight, 330)
            clip: true
            spacing: AppTheme.spacingMedium
            model: dialogState.rows
            boundsBehavior: Flickable.StopAtBounds
            readonly property bool scrolls: contentHeight > height + 1
            interactive: scrolls
            ScrollBar.vertical: ScrollBar { policy: rows.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                objectName: "verificationRow" + index
                width: rows.width - (rows.scrolls ? 12 : 0)
                implicitHeight: 60
                radius: AppTheme.radiusLarge
                color: row.modelData.verified ? AppTheme.successContainer : AppTheme.background
                border.color: row.modelData.verified ? AppTheme.successOutline : AppTheme.border

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: AppTheme.spacingLarge
                    anchors.rightMargin: AppTheme.spacingLarge
                    spacing: AppTheme.spacingLarge
                    Rectangle {
                        width: 32; height: 32; radius: AppTheme.radiusMedium
                        color: row.modelData.verified ? AppTheme.successContainer : AppTheme.divider
                        border.color: row.modelData.verified ? AppTheme.success : AppTheme.border
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: row.modelData.verified ? "check" : "radio_button_unchecked"
                            color: row.modelData.verified ? AppTheme.success : AppTheme.muted
                            size: 20
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingTiny
                        PlainLabel {
                            Layout.fillWidth: true
                            text: row.modelData.name
                            font.bold: true
                            elide: Text.ElideRight
                            color: AppTheme.surfaceText
                        }
                        PlainLabel {
                            text: "Required: " + row.modelData.required
                            font.pixelSize: AppTheme.fontCaption
                            color: AppTheme.grey
                        }
                    }
                    Rectangle {
                        implicitWidth: badge.implicitWidth + 20
                        implicitHeight: 28
                        radius: AppTheme.radiusLarge
                        color: row.modelData.verified ? AppTheme.success : AppTheme.warning
                        PlainLabel {
                            id: badge
                            objectName: "rowBadge"
                            anchors.centerIn: parent
                            text: row.modelData.scanned + " / " + row.modelData.required
                            color: AppTheme.accentText
                            font.bold: true
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: !dialogState.allVerified
            spacing: AppTheme.spacingMedium

            TextField {
                id: codeField
                objectName: "itemCodeField"
                Layout.fillWidth: true
                placeholderText: "Enter barcode, SKU or enter product name"
                leftPadding: AppTheme.iconInset
                rightPadding: AppTheme.iconInset
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                MaterialIcon {
                    name: "qr_code"
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: AppTheme.grey
                }
                ToolButton {
                    objectName: "clearCodeButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: MaterialIcon { name: "clear"; color: AppTheme.grey }
                    onClicked: dialogState.clearCode()
                    Accessible.name: "Clear"
                }
                onTextEdited: dialogState.codeEdited(text)
                onAccepted: dialogState.verifyEnteredItem()
            }
            Button {
                objectName: "verifyItemButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                highlighted: true
                Material.accent: AppTheme.accent
                contentItem: RowLayout {
                    spacing: AppTheme.spacingMedium
                    Item { Layout.fillWidth: true }
                    MaterialIcon { name: "verified"; color: AppTheme.accentText; size: 20 }
                    PlainLabel { text: "VERIFY ITEM"; color: AppTheme.accentText; font.bold: true }
                    Item { Layout.fillWidth: true }
                }
                onClicked: dialogState.verifyEnteredItem()
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "Enter the item code manually or use your barcode scanner."
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.grey
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "You can scan the item or manually enter its barcode, SKU, product ID, product code, or item ID."
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.danger
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }

        PlainLabel {
            objectName: "allVerifiedLine"
            Layout.fillWidth: true
            visible: dialogState.allVerified
            text: "✓ All purchased items have been verified."
            color: AppTheme.success
            font.pixelSize: AppTheme.fontBody
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }

        // After a failed completion the sale can be posted again; while no completion runs the
        // shopper can be let go.
        RowLayout {
            Layout.fillWidth: true
            visible: dialog.dashboard.canAbandon
            spacing: AppTheme.spacingMedium
            Button {
                objectName: "retryCompletionButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                visible: dialog.dashboard.canRetryCompletion
                highlighted: true
                Material.accent: AppTheme.success
                text: "COMPLETE SALE"
                onClicked: dialog.dashboard.retryCompletion()
            }
            Button {
                objectName: "abandonPurchaseButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                visible: dialog.dashboard.canAbandon
                flat: true
                text: "ABANDON PURCHASE"
                ToolTip.visible: hovered
                ToolTip.text: "Esc"
                onClicked: dialog.askToAbandon()
            }
        }
    }
}
