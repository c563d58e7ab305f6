import QtQuick
import QtQuick.Controls
import Brevlo

Page {
    objectName: "StaffDashboard"
    property string storeId
    background: Rectangle { color: AppTheme.surface }
}
