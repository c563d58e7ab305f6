import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The purchases a staff member checked today, searchable by token.
BottomSheet {
    id: sheet
    objectName: "checkedTokensSheet"

    property string storeId
    property string uid
    property string name

    content: ColumnLayout {
        spacing: AppTheme.spacingLarge
        CheckedTokensSheetState {
            id: tokens
            objectName: "checkedTokensState"
            storeId: sheet.storeId
            uid: sheet.uid
            name: sheet.name
            searchText: searchField.text
        }
        PlainLabel {
            objectName: "checkedTokensTitle"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spacingXLarge
            Layout.bottomMargin: 0
            text: sheet.name + " Activity"
            font.pixelSize: AppTheme.fontTitle
            font.bold: true
            color: AppTheme.surfaceText
        }
        TextField {
            id: searchField
            objectName: "tokenSearchField"
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingXLarge
            Layout.rightMargin: AppTheme.spacingXLarge
            placeholderText: "Search Token"
            leftPadding: AppTheme.iconInset
            MaterialIcon { name: "search"; x: 12; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.grey }
        }
        BusyIndicator {
            objectName: "checkedTokensLoading"
            Layout.alignment: Qt.AlignHCenter
            visible: tokens.loading
            running: visible
        }
        PlainLabel {
            objectName: "noMatchingRecords"
            Layout.alignment: Qt.AlignHCenter
            visible: !tokens.loading && tokens.purchases.count === 0
            text: "No matching records"
            color: AppTheme.grey
        }
        ListView {
            objectName: "checkedTokensList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: AppTheme.spacingXLarge
            Layout.rightMargin: AppTheme.spacingXLarge
            visible: !tokens.loading
            clip: true
            spacing: AppTheme.spacingMedium
            model: tokens.purchases
            delegate: Rectangle {
                id: card
                required property string token
                required property string amountText
                required property string staffName
                required property string dateText
                required property var lines
                width: ListView.view.width
                implicitHeight: purchase.implicitHeight + 24
                radius: AppTheme.radiusLarge
                color: AppTheme.accentContainer
                border.color: AppTheme.accentOutline
                ColumnLayout {
                    id: purchase
                    anchors.fill: parent
                    anchors.margins: AppTheme.spacingLarge
                    spacing: AppTheme.spacingSmall
                    RowLayout {
                        PlainLabel { text: "Token: " + card.token; font.bold: true; Layout.fillWidth: true }
                        PlainLabel { text: card.amountText; font.bold: true; color: AppTheme.success }
                    }
                    PlainLabel { text: "Staff: " + card.staffName; color: AppTheme.grey }
                    PlainLabel { text: card.dateText; color: AppTheme.grey }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.accentOutline }
                    Repeater {
                        model: card.lines
                        PlainLabel {
                            required property string modelData
                            text: modelData
                            color: AppTheme.surfaceText
                        }
                    }
                }
            }
        }
    }
}
