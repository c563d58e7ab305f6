pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo
import "../shared/screen_navigation.js" as Screens

// Who may use the portal, and the way to the sign-in.
Page {
    id: screen
    objectName: "MerchantEntryScreen"
    // Covered (it stays under the dashboards), it takes no input, and its raised button lets go of
    // the layers its shadow is drawn with.
    enabled: StackView.status !== StackView.Inactive

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: AppTheme.surface }
        PlainLabel {
            anchors.fill: parent
            leftPadding: AppTheme.spacingXLarge
            verticalAlignment: Text.AlignVCenter
            text: "Merchant Portal"
            font.pixelSize: AppTheme.fontHeadline
            color: AppTheme.surfaceText
        }
    }
    background: Rectangle { color: AppTheme.surface }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 0

            Image {
                // The file's own size: decoding it larger would only cost memory.
                readonly property size fileSize: Qt.size(1600, 440)
                readonly property real decodeScale: Math.min(1, Math.max(width * Screen.devicePixelRatio / fileSize.width,
                                                                         height * Screen.devicePixelRatio / fileSize.height))

                objectName: "banner"
                Layout.fillWidth: true
                Layout.preferredHeight: 220
                // Let go of while another screen covers this one (it stays under the dashboards), and
                // not kept in the image cache meanwhile.
                source: width > 0 && screen.StackView.status !== StackView.Inactive
                        ? Qt.resolvedUrl("../../images/merchants.png") : ""
                cache: false
                // Decoded at the size it is shown, not the file's.
                sourceSize: Qt.size(Math.ceil(fileSize.width * decodeScale), Math.ceil(fileSize.height * decodeScale))
                fillMode: Image.PreserveAspectCrop
                clip: true
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: AppTheme.spacingXLarge
                spacing: AppTheme.spacingXLarge

                EntryCard {
                    Layout.fillWidth: true
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: AppTheme.spacingLarge
                        MaterialIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "storefront"
                            size: 56
                            color: AppTheme.accent
                        }
                        PlainLabel {
                            Layout.alignment: Qt.AlignHCenter
                            text: "Merchant Access"
                            font.pixelSize: AppTheme.fontHeadline
                            font.bold: true
                            color: AppTheme.surfaceText
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: "Only approved store owners can access the merchant dashboard.\n\nRegister your store, get verified, and start selling instantly."
                            font.pixelSize: AppTheme.fontBody
                            color: AppTheme.grey
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingXLarge
                    FeatureCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        icon: "verified"
                        title: "Verified Stores"
                        line: "Admin approved only"
                    }
                    FeatureCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        icon: "security"
                        title: "Secure Access"
                        line: "Protected login system"
                    }
                }

                Button {
                    objectName: "continueButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    text: "Continue as Merchant"
                    highlighted: true
                    font.pixelSize: AppTheme.fontBody
                    font.capitalization: Font.MixedCase
                    onClicked: screen.StackView.view.push(Screens.url("MerchantLoginScreen"))
                }

                ColumnLayout {
                    objectName: "entryFooter"
                    // Its labels do not stretch, so the column would keep to the left edge.
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: AppTheme.spacingMedium
                    spacing: AppTheme.spacingSmall
                    PlainLabel {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Access is restricted to approved store owners only"
                        font.pixelSize: AppTheme.fontCaption
                        color: AppTheme.grey
                    }
                    PlainLabel {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Version 1.0.0"
                        font.pixelSize: AppTheme.fontCaption
                        color: AppTheme.grey
                    }
                }
            }
        }
    }

    component EntryCard: Pane {
        padding: AppTheme.spacingXLarge
        Material.elevation: 2
        background: Rectangle {
            radius: AppTheme.radiusXLarge
            color: AppTheme.surfaceContainer
            border.color: AppTheme.outlineVariant
            border.width: 0
        }
    }

    component FeatureCard: Pane {
        id: feature
        property string icon
        property string title
        property string line
        padding: AppTheme.spacingXLarge
        implicitHeight: featureColumn.implicitHeight + 2 * padding
        background: Rectangle {
            radius: AppTheme.radiusLarge
            color: AppTheme.surfaceContainer
        }
        ColumnLayout {
            id: featureColumn
            anchors.fill: parent
            spacing: AppTheme.spacingSmall
            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                name: feature.icon
                size: 32
                color: AppTheme.accent
            }
            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                text: feature.title
                font.bold: true
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.surfaceText
            }
            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                text: feature.line
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.grey
            }
        }
    }
}
