import QtQuick
import QtQuick.Controls
import Brevlo

Page {
    objectName: "MerchantLoginScreen"
    title: "Merchant Login"
    background: Rectangle { color: AppTheme.surface }
}
