import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// Today's sales at this counter; the dashboard opens it for its store.
Page {
    id: screen
    objectName: "TodayTransactionsScreen"
    property string storeId
    background: Rectangle { color: AppTheme.surface }
    header: ToolBar {
        background: Rectangle { color: AppTheme.surface }
        RowLayout {
            anchors.fill: parent
            BackButton { screen: screen }
            Label {
                Layout.fillWidth: true
                text: "Today's Transactions"
                font.pixelSize: 22
                color: AppTheme.surfaceText
            }
        }
    }
}
