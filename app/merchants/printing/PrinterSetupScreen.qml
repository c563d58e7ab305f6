pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// Where counter staff choose the receipt printer, try it with a test ticket and remove it.
Page {
    id: screen
    objectName: "PrinterSetupScreen"


    PrinterSetupScreenState { id: screenState; objectName: "printerSetupState" }

    background: Rectangle { color: AppTheme.surface }
    header: ToolBar {
        background: Rectangle { color: AppTheme.surface }
        RowLayout {
            anchors.fill: parent
            spacing: AppTheme.spacingSmall
            BackButton { screen: screen }
            PlainLabel {
                Layout.fillWidth: true
                Layout.leftMargin: screen.StackView.index > 0 ? 0 : AppTheme.spacingXLarge
                text: "POS Printer Setup"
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
            width: Math.min(scroller.availableWidth - 40, 760)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingXLarge

            Item { Layout.preferredHeight: 4 }

            Card {
                objectName: "configuredPrinterCard"
                Layout.fillWidth: true

                ColumnLayout {
                    anchors.fill: parent
                    spacing: AppTheme.spacingLarge

                    PlainLabel {
                        text: "Configured Printer"
                        font.pixelSize: AppTheme.fontSubtitle
                        font.bold: true
                        color: AppTheme.surfaceText
                    }
                    PlainLabel {
                        visible: !screenState.hasSelectedPrinter
                        text: "No printer selected."
                        font.pixelSize: AppTheme.fontBody
                        color: AppTheme.grey
                    }
                    RowLayout {
                        visible: screenState.hasSelectedPrinter
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingXLarge

                        IconDisc {
                            name: screenState.selectedPrinter.icon ?? "print"
                            tint: AppTheme.accent
                            fill: AppTheme.accentContainer
                        }
                        PrinterLines {
                            Layout.fillWidth: true
                            printer: screenState.selectedPrinter
                        }
                        RowLayout {
                            spacing: AppTheme.spacingSmall
                            Rectangle {
                                objectName: "connectionDot"
                                width: 10; height: 10; radius: width / 2
                                color: screenState.selectedPrinter.connected ? AppTheme.success
                                                                       : AppTheme.warning
                            }
                            PlainLabel {
                                text: screenState.selectedPrinter.connected ? "Connected" : "Not connected"
                                font.pixelSize: AppTheme.fontSmall
                                color: screenState.selectedPrinter.connected ? AppTheme.success
                                                                       : AppTheme.warning
                            }
                        }
                    }
                    RowLayout {
                        visible: screenState.hasSelectedPrinter
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingMedium

                        Button {
                            id: testPrintButton
                            objectName: "testPrintButton"
                            readonly property bool printing: screenState.phase === PrinterSetupScreenState.TestPrinting
                            Layout.fillWidth: true
                            enabled: !screenState.busy
                            highlighted: true
                            onClicked: screenState.testPrint()
                            contentItem: ButtonContent {
                                busy: testPrintButton.printing
                                icon: "print"
                                text: testPrintButton.printing ? "Printing..." : "Test Print"
                                colour: parent.enabled ? AppTheme.accentText : AppTheme.grey
                            }
                        }
                        RoundButton {
                            objectName: "removeButton"
                            flat: true
                            // Removing disconnects the printer, so not while a job is on its way.
                            enabled: !screenState.busy && !screenState.printing
                            onClicked: screenState.removePrinter()
                            contentItem: MaterialIcon {
                                name: "delete_outline"
                                color: parent.enabled ? AppTheme.danger : AppTheme.grey
                            }
                            ToolTip.visible: hovered
                            ToolTip.text: "Remove printer"
                            Accessible.name: "Remove printer"
                        }
                    }
                }
            }

            Button {
                objectName: "scanButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                enabled: screenState.phase !== PrinterSetupScreenState.Connecting
                highlighted: !screenState.scanning
                onClicked: screenState.scanning ? screenState.stopScanning() : screenState.scanAllPrinters()
                contentItem: ButtonContent {
                    busy: screenState.scanning
                    icon: "search"
                    text: screenState.scanning ? "Stop Scanning" : "Scan Printers"
                    colour: !parent.enabled ? AppTheme.grey
                                            : screenState.scanning ? AppTheme.accent : AppTheme.accentText
                }
            }

            PlainLabel {
                Layout.fillWidth: true
                Layout.topMargin: -AppTheme.spacingMedium
                horizontalAlignment: Text.AlignHCenter
                text: "Searches for USB, Bluetooth/BLE and network printers."
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.grey
            }

            Rectangle {
                id: statusBox
                readonly property bool isError: screenState.statusKind === StatusLine.Error
                objectName: "statusBox"
                visible: screenState.statusMessage !== ""
                Layout.fillWidth: true
                implicitHeight: statusRow.implicitHeight + 24
                radius: AppTheme.radiusMedium
                color: statusBox.isError ? AppTheme.dangerContainer : AppTheme.accentContainer
                border.color: statusBox.isError ? AppTheme.dangerOutline : "transparent"

                RowLayout {
                    id: statusRow
                    anchors.fill: parent
                    anchors.margins: AppTheme.spacingLarge
                    spacing: AppTheme.spacingMedium
                    MaterialIcon {
                        name: statusBox.isError ? "error" : "info"
                        size: 20
                        color: statusBox.isError ? AppTheme.danger : AppTheme.accent
                    }
                    PlainLabel {
                        objectName: "statusMessage"
                        Layout.fillWidth: true
                        text: screenState.statusMessage
                        wrapMode: Text.WordWrap
                        font.pixelSize: AppTheme.fontSmall
                        color: statusBox.isError ? AppTheme.dangerContainerText : AppTheme.accentContainerText
                    }
                }
            }

            PlainLabel {
                visible: screenState.printers.length > 0
                Layout.topMargin: AppTheme.spacingSmall
                text: "Available Printers (" + screenState.printers.length + ")"
                font.pixelSize: AppTheme.fontSubtitle
                font.bold: true
                color: AppTheme.surfaceText
            }

            Repeater {
                model: screenState.printers
                delegate: Card {
                    id: tile
                    required property var modelData
                    required property int index
                    objectName: "printerTile" + index
                    Layout.fillWidth: true
                    padding: AppTheme.spacingXLarge
                    fillColour: modelData.selected ? AppTheme.successContainer : AppTheme.surfaceContainer
                    borderColour: modelData.selected ? AppTheme.success : AppTheme.outlineVariant

                    RowLayout {
                        anchors.fill: parent
                        spacing: AppTheme.spacingXLarge

                        IconDisc {
                            name: tile.modelData.selected ? "check_circle" : tile.modelData.icon
                            tint: tile.modelData.selected ? AppTheme.success : AppTheme.accent
                            fill: tile.modelData.selected ? AppTheme.successContainer : AppTheme.accentContainer
                        }
                        PrinterLines {
                            Layout.fillWidth: true
                            printer: tile.modelData
                            availability: tile.modelData.connected ? "Connected" : "Available"
                            availabilityColour: tile.modelData.connected ? AppTheme.success : AppTheme.grey
                        }
                        PlainLabel {
                            visible: tile.modelData.selected
                            text: "SELECTED"
                            font.pixelSize: AppTheme.fontCaption
                            font.bold: true
                            font.letterSpacing: 1
                            color: AppTheme.success
                        }
                        Button {
                            objectName: "selectButton"
                            visible: !tile.modelData.selected
                            enabled: !screenState.busy
                            text: "Select"
                            font.capitalization: Font.MixedCase
                            font.bold: true
                            Material.background: AppTheme.accentContainer
                            Material.foreground: AppTheme.accentContainerText
                            onClicked: screenState.selectPrinter(tile.index)
                        }
                    }

                    // Tapping the selected printer disconnects it, never in the middle of a job.
                    TapHandler {
                        enabled: tile.modelData.selected && !screenState.busy && !screenState.printing
                        onTapped: screenState.disconnectPrinter(tile.index)
                    }
                }
            }

            ColumnLayout {
                objectName: "emptyPrinterState"
                visible: !screenState.scanning && screenState.printers.length === 0
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingXXLarge
                spacing: AppTheme.spacingMedium

                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "print_disabled"
                    size: 56
                    color: AppTheme.outlineVariant
                }
                PlainLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: "No printers detected."
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    color: AppTheme.surfaceVariantText
                }
                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Make sure the printer is powered on and connected, then scan again."
                    font.pixelSize: AppTheme.fontSmall
                    color: AppTheme.grey
                }
            }

            Item { Layout.preferredHeight: 16 }
        }
    }

    component Card: Pane {
        id: card
        property color fillColour: AppTheme.surfaceContainer
        property color borderColour: AppTheme.outlineVariant
        padding: AppTheme.spacingXLarge
        background: Rectangle {
            radius: AppTheme.radiusLarge
            color: card.fillColour
            border.color: card.borderColour
            border.width: 1
        }
    }

    component IconDisc: Rectangle {
        id: disc
        property string name
        property color tint
        property color fill
        implicitWidth: 48
        implicitHeight: 48
        radius: width / 2
        color: disc.fill
        MaterialIcon {
            anchors.centerIn: parent
            name: disc.name
            size: 26
            color: disc.tint
        }
    }

    // Name, kind, identifier and, on a tile, whether the library holds it connected.
    component PrinterLines: ColumnLayout {
        id: lines
        property var printer: ({})
        property string availability
        property color availabilityColour
        spacing: AppTheme.spacingTiny
        PlainLabel {
            Layout.fillWidth: true
            text: lines.printer.displayName ?? ""
            elide: Text.ElideRight
            font.pixelSize: AppTheme.fontBody
            font.bold: true
            color: AppTheme.surfaceText
        }
        PlainLabel {
            text: lines.printer.typeLabel ?? ""
            font.pixelSize: AppTheme.fontCaption
            color: AppTheme.surfaceVariantText
        }
        PlainLabel {
            visible: text !== ""
            Layout.fillWidth: true
            text: lines.printer.identifier ?? ""
            elide: Text.ElideMiddle
            font.pixelSize: AppTheme.fontCaption
            color: AppTheme.grey
        }
        PlainLabel {
            visible: lines.availability !== ""
            text: lines.availability
            font.pixelSize: AppTheme.fontCaption
            color: lines.availabilityColour
        }
    }

    component ButtonContent: RowLayout {
        id: content
        property bool busy
        property string icon
        property string text
        property color colour
        spacing: AppTheme.spacingMedium
        Item { Layout.fillWidth: true }
        BusyIndicator {
            visible: content.busy
            running: content.busy
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            padding: 0
            Material.accent: content.colour
        }
        MaterialIcon {
            visible: !content.busy
            name: content.icon
            size: 20
            color: content.colour
        }
        PlainLabel {
            text: content.text
            font.pixelSize: AppTheme.fontBody
            font.bold: true
            color: content.colour
        }
        Item { Layout.fillWidth: true }
    }
}
