import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo
import "../shared/screen_navigation.js" as Screens

// The counter: today's figures, the purchase token, and the verification of the purchase.
Page {
    id: screen
    objectName: "StaffDashboard"

    property string storeId

    property bool tokenFieldShown: false

    StaffDashboardState {
        id: dashboardState
        objectName: "dashboardState"
        storeId: screen.storeId
        tokenEntry.fieldHasFocus: tokenField.activeFocus
        // Printer setup or Today's Transactions pushed over the counter take their own keys.
        tokenEntry.onTop: screen.StackView.view ? screen.StackView.status === StackView.Active : true
        onTokenTextSetRequested: text => tokenField.text = text
        onTokenFocusReleaseRequested: tokenField.focus = false
        // The verification dialog follows the sale: asked for on Opening, closed once the
        // purchase is completed or let go.
        onPhaseChanged: {
            switch (phase) {
            case CounterPhase.Opening:
                verificationDialog.open()
                break
            case CounterPhase.Idle:
            case CounterPhase.Validating:
            case CounterPhase.Completed:
                verificationDialog.close()
                break
            }
        }
        onSaleCompleteRequested: saleCompleteDialog.open()
        onTokenFocusRequested: tokenField.forceActiveFocus()
        onSignInRequested: screen.StackView.view.replace(screen, Screens.url("MerchantLoginScreen"))
    }

    Connections {
        target: dashboardState.itemChecks
        function onResultRequested(id, result) {
            const dialog = resultDialogComponent.createObject(screen, { "result": result })
            dialog.closed.connect(() => {
                // A dialog still open when the screen goes is closed as it is deleted with the
                // screen, whose ids are already gone.
                if (!dashboardState)
                    return
                dashboardState.itemChecks.closeResult(id)
                dialog.destroy()
            })
            dialog.passOn = text => verificationDialog.takeKeys(text)
            dialog.open()
        }
    }

    background: Rectangle { color: AppTheme.background }

    // Back from a screen pushed over the counter: ready for the next token.
    StackView.onActivated: if (!dashboardState.hasPendingPurchase && tokenField.visible) tokenField.forceActiveFocus()

    header: ToolBar {
        objectName: "appBar"
        height: 60
        background: Rectangle { color: AppTheme.accent }

        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: AppTheme.spacingMedium
            spacing: AppTheme.spacingMedium
            BackButton { screen: screen; Material.foreground: AppTheme.accentText }
            PlainLabel {
                objectName: "storeNameLabel"
                Layout.fillWidth: true
                Layout.leftMargin: screen.StackView.index > 0 ? 0 : AppTheme.spacingXLarge
                text: dashboardState.staff.storeName
                font.pixelSize: AppTheme.fontTitle
                font.bold: true
                color: AppTheme.accentText
                elide: Text.ElideRight
            }
            Rectangle {
                objectName: "onlineDot"
                width: 10; height: 10; radius: width / 2
                color: dashboardState.staff.status !== CounterStaff.Offline ? AppTheme.success : AppTheme.muted
                border.color: AppTheme.accentText
                border.width: 1
            }
            PlainLabel {
                objectName: "staffNameLabel"
                text: dashboardState.staff.staffName
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.accentText
            }
            ToolButton {
                objectName: "logoutButton"
                contentItem: MaterialIcon { name: "logout"; color: AppTheme.accentText }
                onClicked: dashboardState.logout()
                Accessible.name: "Logout"
            }
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: dashboardState.staff.status === CounterStaff.Loading
        running: visible
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        visible: dashboardState.staff.status !== CounterStaff.Loading

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 40, 760)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingXLarge

            Item { Layout.preferredHeight: 4 }

            // The banner.
            Rectangle {
                objectName: "dashboardBanner"
                Layout.fillWidth: true
                implicitHeight: 84
                radius: AppTheme.radiusXLarge
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: AppTheme.accent }
                    GradientStop { position: 1.0; color: AppTheme.accentDark }
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: AppTheme.spacingXLarge
                    anchors.rightMargin: AppTheme.spacingXLarge
                    spacing: AppTheme.spacingLarge
                    MaterialIcon { name: "point_of_sale"; color: AppTheme.accentText; size: 32 }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: "Today's Dashboard"
                        font.pixelSize: AppTheme.fontHeadline
                        font.bold: true
                        color: AppTheme.accentText
                    }
                    Button {
                        objectName: "printerButton"
                        flat: true
                        Material.foreground: AppTheme.accentText
                        font.capitalization: Font.MixedCase
                        font.bold: true
                        leftPadding: AppTheme.spacingLarge; rightPadding: AppTheme.spacingXLarge
                        background: Rectangle { radius: AppTheme.radiusXXLarge; color: AppTheme.faded(AppTheme.accentText, 0.2); border.color: AppTheme.faded(AppTheme.accentText, 0.6) }
                        contentItem: RowLayout {
                            spacing: AppTheme.spacingSmall
                            MaterialIcon { name: "print"; color: AppTheme.accentText; size: 20 }
                            PlainLabel { text: "Printer"; color: AppTheme.accentText; font.bold: true }
                        }
                        onClicked: screen.StackView.view.push(Screens.url("PrinterSetupScreen"))
                    }
                }
            }

            // Today's figures.
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingXLarge
                FigureCard {
                    objectName: "earningsCard"
                    Layout.fillWidth: true
                    icon: dashboardState.figures.failed ? "error" : "payments"
                    value: dashboardState.figures.earningsText
                    current: dashboardState.figures.current
                    label: "Valid Earnings"
                    tint: AppTheme.success
                }
                FigureCard {
                    objectName: "itemsSoldCard"
                    Layout.fillWidth: true
                    icon: dashboardState.figures.failed ? "error" : "shopping_cart"
                    value: dashboardState.figures.itemsSoldText
                    current: dashboardState.figures.current
                    label: "Items Sold"
                    tint: AppTheme.accentDark
                }
            }

            TextField {
                id: tokenField
                objectName: "tokenField"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                placeholderText: "Enter purchase token or scan QR"
                leftPadding: AppTheme.iconInset
                font.pixelSize: AppTheme.fontBody
                font.letterSpacing: 1
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                background: Rectangle {
                    radius: AppTheme.radiusLarge
                    color: AppTheme.surface
                    border.color: tokenField.activeFocus ? AppTheme.accent : AppTheme.border
                    border.width: tokenField.activeFocus ? 2 : 1
                }
                MaterialIcon {
                    name: "qr_code_scanner"
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    color: tokenField.activeFocus ? AppTheme.accent : AppTheme.grey
                }
                onTextEdited: dashboardState.tokenEdited(text)
                // The field is focused when it first appears, once the names have loaded.
                onVisibleChanged: if (visible && !screen.tokenFieldShown) {
                    screen.tokenFieldShown = true
                    forceActiveFocus()
                }
            }

            // A sale whose file did not reach the back office: it stays until OK or the next sale.
            Rectangle {
                objectName: "exportNotice"
                Layout.fillWidth: true
                visible: dashboardState.exportNotice !== ""
                implicitHeight: exportRow.implicitHeight + 24
                radius: AppTheme.radiusMedium
                color: AppTheme.dangerContainer
                border.color: AppTheme.dangerOutline
                RowLayout {
                    id: exportRow
                    anchors.fill: parent
                    anchors.margins: AppTheme.spacingLarge
                    spacing: AppTheme.spacingMedium
                    MaterialIcon { name: "cloud_off"; color: AppTheme.danger }
                    PlainLabel {
                        objectName: "exportNoticeText"
                        Layout.fillWidth: true
                        text: dashboardState.exportNotice
                        font.pixelSize: AppTheme.fontBody
                        font.bold: true
                        color: AppTheme.dangerContainerText
                        wrapMode: Text.WordWrap
                    }
                    Button {
                        objectName: "exportNoticeOkButton"
                        text: "OK"
                        flat: true
                        onClicked: dashboardState.acknowledgeExportNotice()
                    }
                }
            }

            Rectangle {
                objectName: "statusLine"
                Layout.fillWidth: true
                visible: dashboardState.hasStatusMessage
                implicitHeight: statusText.implicitHeight + 24
                radius: AppTheme.radiusMedium
                color: dashboardState.statusKind === StatusLine.Error ? AppTheme.dangerContainer
                     : dashboardState.statusKind === StatusLine.Success ? AppTheme.successContainer
                     : AppTheme.accentContainer
                border.color: dashboardState.statusKind === StatusLine.Error ? AppTheme.dangerOutline
                            : dashboardState.statusKind === StatusLine.Success ? AppTheme.successOutline
                            : AppTheme.accentOutline
                PlainLabel {
                    id: statusText
                    objectName: "statusText"
                    anchors.fill: parent
                    anchors.margins: AppTheme.spacingLarge
                    text: dashboardState.statusMessage
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    color: dashboardState.statusKind === StatusLine.Error ? AppTheme.dangerContainerText
                         : dashboardState.statusKind === StatusLine.Success ? AppTheme.success
                         : AppTheme.accentContainerText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                }
            }

            RowLayout {
                objectName: "receiptPrinting"
                Layout.alignment: Qt.AlignHCenter
                visible: dashboardState.receipt.printing
                spacing: AppTheme.spacingMedium
                BusyIndicator {
                    running: parent.visible
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                }
                PlainLabel {
                    objectName: "receiptPrintingText"
                    text: "⏳ Printing the receipt..."
                    font.pixelSize: AppTheme.fontBody
                }
            }

            PendingPurchaseSummary {
                objectName: "pendingPurchaseSummary"
                Layout.fillWidth: true
                visible: dashboardState.hasPendingPurchase && !dashboardState.working
                dashboard: dashboardState
            }

            Button {
                objectName: "todaysTransactionsButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                background: Rectangle { radius: AppTheme.radiusLarge; color: parent.down ? AppTheme.accentDark : AppTheme.accent }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingMedium
                    Item { Layout.fillWidth: true }
                    MaterialIcon { name: "receipt_long"; color: AppTheme.accentText }
                    PlainLabel { text: "Today's Transactions"; color: AppTheme.accentText; font.bold: true; font.pixelSize: AppTheme.fontBody }
                    Item { Layout.fillWidth: true }
                }
                onClicked: screen.StackView.view.push(Screens.url("TodayTransactionsScreen"),
                                                      { "storeId": screen.storeId })
            }

            Item { Layout.preferredHeight: 16 }
        }
    }

    ItemVerificationDialog {
        id: verificationDialog
        dashboard: dashboardState
        onClosed: dashboardState.keepScannerReady()
    }

    Component {
        id: resultDialogComponent
        ItemResultDialog {}
    }

    SaleCompleteDialog {
        id: saleCompleteDialog
        receiptProblem: dashboardState.receipt.problem
        reprinting: dashboardState.receipt.reprinting
        passOn: text => {
            tokenField.forceActiveFocus()
            if (text === "")
                return
            tokenField.insert(tokenField.cursorPosition, text)
            dashboardState.tokenEdited(tokenField.text)
        }
        onReprintRequested: dashboardState.receipt.reprint()
        onClosed: dashboardState.saleCompleteClosed()
    }

    component FigureCard: Rectangle {
        id: card
        property string icon
        property string value
        property string label
        property color tint
        property bool current: true

        implicitHeight: 124
        radius: AppTheme.radiusXLarge
        color: AppTheme.surface
        border.color: AppTheme.divider

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: AppTheme.spacingXLarge
            spacing: AppTheme.spacingSmall
            Rectangle {
                width: 40; height: 40; radius: width / 2
                color: AppTheme.faded(card.tint, 0.12)
                MaterialIcon { anchors.centerIn: parent; name: card.icon; color: card.tint; size: 22 }
            }
            PlainLabel {
                objectName: card.objectName + "Value"
                text: card.value
                font.pixelSize: AppTheme.fontDisplay
                font.bold: true
                color: AppTheme.surfaceText
            }
            PlainLabel { text: card.label; color: AppTheme.grey; font.pixelSize: AppTheme.fontSmall }
        }
        // Beside the icon, so the mark never pushes the figure out of its card.
        PlainLabel {
            objectName: card.objectName + "NotCurrent"
            anchors { top: parent.top; right: parent.right; margins: AppTheme.spacingXLarge }
            visible: !card.current
            text: "Not current"
            color: AppTheme.danger
            font.pixelSize: AppTheme.fontCaption
            font.bold: true
        }
    }
}
