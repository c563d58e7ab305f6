import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// The way to the suggestion box, the support e-mail address and the chat-support page.
Drawer {
    id: sheet
    objectName: "supportSheet"

    property string supportEmail
    signal suggestionBoxChosen()
    signal chatSupportChosen()

    edge: Qt.BottomEdge
    // Opened by the navigation bar only, never by a drag from the window's edge.
    dragMargin: 0
    width: parent ? parent.width : 0
    // Opens at 90 % of the window; dragging its handle moves it between 50 % and 95 %.
    height: (parent ? parent.height : 0) * heightShare
    property real heightShare: 0.9
    onAboutToShow: heightShare = 0.9
    KeyContract.initialFocus: suggestionBoxCard
    background: Rectangle { color: AppTheme.surface; radius: AppTheme.radiusXLarge }

    MouseArea {
        objectName: "supportSheetHandle"
        width: parent.width
        height: 28
        cursorShape: Qt.SizeVerCursor
        property real startY
        onPressed: mouse => startY = mouse.y
        onPositionChanged: mouse => {
            const window = sheet.parent ? sheet.parent.height : 1
            sheet.heightShare = Math.max(0.5, Math.min(0.95, sheet.heightShare - (mouse.y - startY) / window))
        }
        Rectangle { anchors.centerIn: parent; width: 40; height: 4; radius: height / 2; color: AppTheme.muted }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        anchors.topMargin: AppTheme.spacingXXLarge
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 48, 640)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingLarge

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 84; height: 84; radius: width / 2
                color: AppTheme.accentContainer
                MaterialIcon { anchors.centerIn: parent; name: "support_agent"; size: 48; color: AppTheme.accent }
            }
            PlainLabel { Layout.alignment: Qt.AlignHCenter; text: "Customer Support"; font.pixelSize: AppTheme.fontHeadline; font.bold: true }

            KeyDelegate {
                id: suggestionBoxCard
                objectName: "suggestionBoxCard"
                Layout.fillWidth: true
                padding: AppTheme.spacingXLarge
                background: Rectangle {
                    radius: AppTheme.radiusLarge
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: AppTheme.accentLight }
                        GradientStop { position: 1.0; color: AppTheme.accent }
                    }
                }
                onClicked: {
                    sheet.close()
                    sheet.suggestionBoxChosen()
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingLarge
                    MaterialIcon { name: "lightbulb"; color: AppTheme.accentText; size: 30 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingTiny
                        PlainLabel { text: "Suggestion Box"; color: AppTheme.accentText; font.bold: true; font.pixelSize: AppTheme.fontBody }
                        PlainLabel { text: "Share ideas, feedback & improvements"; color: AppTheme.accentContainer }
                    }
                    MaterialIcon { name: "arrow_forward_ios"; color: AppTheme.accentText; size: 18 }
                }
            }

            PlainLabel { text: "Need help?"; font.pixelSize: AppTheme.fontBody; font.bold: true; color: AppTheme.surfaceText }

            ItemDelegate {
                objectName: "emailSupportEntry"
                Layout.fillWidth: true
                // Shows the address only.
                hoverEnabled: false
                contentItem: RowLayout {
                    spacing: AppTheme.spacingLarge
                    MaterialIcon { name: "email"; color: AppTheme.accent }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingTiny
                        PlainLabel { Layout.fillWidth: true; text: "Email Support"; font.bold: true }
                        PlainLabel { Layout.fillWidth: true; objectName: "supportEmailLabel"; text: sheet.supportEmail; color: AppTheme.grey }
                    }
                }
            }

            KeyDelegate {
                objectName: "chatSupportEntry"
                Layout.fillWidth: true
                onClicked: {
                    sheet.close()
                    sheet.chatSupportChosen()
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingLarge
                    MaterialIcon { name: "chat"; color: AppTheme.accent }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingTiny
                        PlainLabel { Layout.fillWidth: true; text: "Chat Support"; font.bold: true }
                        PlainLabel { Layout.fillWidth: true; text: "9:00am - 10pm"; color: AppTheme.grey }
                    }
                    MaterialIcon { name: "arrow_forward_ios"; color: AppTheme.grey; size: 18 }
                }
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
