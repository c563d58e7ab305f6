import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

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
        onTokenTextSet: text => tokenField.text = text
        onTokenFocusReleased: tokenField.focus = false
        onItemVerificationRequested: verificationDialog.open()
        onItemVerificationCloseRequested: verificationDialog.close()
        onSaleCompleteShown: saleCompleteDialog.open()
        onTokenFocusRequested: tokenField.forceActiveFocus()
        onItemResultShown: (id, result) => {
            const dialog = resultDialogComponent.createObject(screen, { "result": result })
            dialog.closed.connect(() => {
                // A dialog still open when the screen goes is closed as it is deleted with the
                // screen, whose ids are already gone.
                if (!dashboardState)
                    return
                dashboardState.closeItemResult(id)
                dialog.destroy()
            })
            dialog.passOn = text => verificationDialog.takeKeys(text)
            dialog.open()
        }
        onLoggedOut: screen.StackView.view.replace(screen, String(Qt.resolvedUrl("MerchantLoginScreen.qml")))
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
            anchors.rightMargin: 8
            spacing: 8
            BackButton { screen: screen; Material.foreground: AppTheme.accentText }
            PlainLabel {
                objectName: "storeNameLabel"
                Layout.fillWidth: true
                Layout.leftMargin: screen.StackView.index > 0 ? 0 : 16
                text: dashboardState.storeName
                font.pixelSize: 20
                font.bold: true
                color: AppTheme.accentText
                elide: Text.ElideRight
            }
            Rectangle {
                objectName: "onlineDot"
                width: 10; height: 10; radius: 5
                color: dashboardState.online ? AppTheme.success : AppTheme.muted
                border.color: AppTheme.accentText
                border.width: 1
            }
            PlainLabel {
                objectName: "staffNameLabel"
                text: dashboardState.staffName
                font.pixelSize: 15
                color: AppTheme.accentText
            }
            ToolButton {
                objectName: "logoutButton"
                contentItem: MaterialIcon { name: "logout"; color: AppTheme.accentText }
                onClicked: dashboardState.logout()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Accessible.name: "Logout"
            }
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: dashboardState.loading
        running: dashboardState.loading
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        visible: !dashboardState.loading

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 40, 760)
            x: (scroller.availableWidth - width) / 2
            spacing: 16

            Item { Layout.preferredHeight: 4 }

            // The banner.
            Rectangle {
                objectName: "dashboardBanner"
                Layout.fillWidth: true
                implicitHeight: 84
                radius: 16
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: AppTheme.accent }
                    GradientStop { position: 1.0; color: AppTheme.accentDark }
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 16
                    spacing: 12
                    MaterialIcon { name: "point_of_sale"; color: AppTheme.accentText; size: 32 }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: "Today's Dashboard"
                        font.pixelSize: 22
                        font.bold: true
                        color: AppTheme.accentText
                    }
                    Button {
                        objectName: "printerButton"
                        flat: true
                        Material.foreground: AppTheme.accentText
                        font.capitalization: Font.MixedCase
                        font.bold: true
                        leftPadding: 14; rightPadding: 16
                        background: Rectangle { radius: 20; color: AppTheme.faded(AppTheme.accentText, 0.2); border.color: AppTheme.faded(AppTheme.accentText, 0.6) }
                        contentItem: RowLayout {
                            spacing: 6
                            MaterialIcon { name: "print"; color: AppTheme.accentText; size: 20 }
                            PlainLabel { text: "Printer"; color: AppTheme.accentText; font.bold: true }
                        }
                        onClicked: screen.StackView.view.push(String(Qt.resolvedUrl("PrinterSetupScreen.qml")))
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                    }
                }
            }

            // Today's figures.
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                FigureCard {
                    objectName: "earningsCard"
                    Layout.fillWidth: true
                    icon: dashboardState.figuresFailed ? "error" : "payments"
                    value: dashboardState.earningsText
                    current: dashboardState.figuresCurrent
                    label: "Valid Earnings"
                    tint: AppTheme.success
                }
                FigureCard {
                    objectName: "itemsSoldCard"
                    Layout.fillWidth: true
                    icon: dashboardState.figuresFailed ? "error" : "shopping_cart"
                    value: dashboardState.itemsSoldText
                    current: dashboardState.figuresCurrent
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
                leftPadding: 48
                font.pixelSize: 17
                font.letterSpacing: 1
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                background: Rectangle {
                    radius: 12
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
                radius: 10
                color: AppTheme.dangerContainer
                border.color: AppTheme.dangerOutline
                RowLayout {
                    id: exportRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    MaterialIcon { name: "cloud_off"; color: AppTheme.danger }
                    PlainLabel {
                        objectName: "exportNoticeText"
                        Layout.fillWidth: true
                        text: dashboardState.exportNotice
                        font.pixelSize: 15
                        font.bold: true
                        color: AppTheme.dangerContainerText
                        wrapMode: Text.WordWrap
                    }
                    Button {
                        objectName: "exportNoticeOkButton"
                        text: "OK"
                        flat: true
                        onClicked: dashboardState.acknowledgeExportNotice()
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                    }
                }
            }

            Rectangle {
                objectName: "statusLine"
                Layout.fillWidth: true
                visible: dashboardState.hasStatusMessage
                implicitHeight: statusText.implicitHeight + 24
                radius: 10
                color: dashboardState.statusKind === CounterStatus.Error ? AppTheme.dangerContainer
                     : dashboardState.statusKind === CounterStatus.Success ? AppTheme.successContainer
                     : AppTheme.accentContainer
                border.color: dashboardState.statusKind === CounterStatus.Error ? AppTheme.dangerOutline
                            : dashboardState.statusKind === CounterStatus.Success ? AppTheme.successOutline
                            : AppTheme.accentOutline
                PlainLabel {
                    id: statusText
                    objectName: "statusText"
                    anchors.fill: parent
                    anchors.margins: 12
                    text: dashboardState.statusMessage
                    font.pixelSize: 16
                    font.bold: true
                    color: dashboardState.statusKind === CounterStatus.Error ? AppTheme.dangerContainerText
                         : AppTheme.accentContainerText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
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
                background: Rectangle { radius: 12; color: parent.down ? AppTheme.accentDark : AppTheme.accent }
                contentItem: RowLayout {
                    spacing: 10
                    Item { Layout.fillWidth: true }
                    MaterialIcon { name: "receipt_long"; color: AppTheme.accentText }
                    PlainLabel { text: "Today's Transactions"; color: AppTheme.accentText; font.bold: true; font.pixelSize: 16 }
                    Item { Layout.fillWidth: true }
                }
                onClicked: screen.StackView.view.push(String(Qt.resolvedUrl("TodayTransactionsScreen.qml")),
                                                      { "storeId": screen.storeId })
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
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
        receiptFailure: dashboardState.receipt.failure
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
        radius: 16
        color: AppTheme.surface
        border.color: AppTheme.divider

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 6
            Rectangle {
                width: 40; height: 40; radius: 20
                color: AppTheme.faded(card.tint, 0.12)
                MaterialIcon { anchors.centerIn: parent; name: card.icon; color: card.tint; size: 22 }
            }
            PlainLabel {
                objectName: card.objectName + "Value"
                text: card.value
                font.pixelSize: 26
                font.bold: true
                color: AppTheme.surfaceText
            }
            PlainLabel { text: card.label; color: AppTheme.grey; font.pixelSize: 14 }
        }
        // Beside the icon, so the mark never pushes the figure out of its card.
        PlainLabel {
            objectName: card.objectName + "NotCurrent"
            anchors { top: parent.top; right: parent.right; margins: 16 }
            visible: !card.current
            text: "Not current"
            color: AppTheme.danger
            font.pixelSize: 12
            font.bold: true
        }
    }
}
