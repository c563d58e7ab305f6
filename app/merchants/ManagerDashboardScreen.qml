import QtQuick
import QtQuick.Controls
import Brevlo

Page {
    objectName: "ManagerDashboardScreen"
    property string storeId
    background: Rectangle { color: AppTheme.surface }
}
