import QtQuick
import QtQuick.Controls
import Brevlo

Page {
    objectName: "MerchantDashboard"
    property string storeId
    background: Rectangle { color: AppTheme.surface }
}
