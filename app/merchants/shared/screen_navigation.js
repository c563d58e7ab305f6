.pragma library

// Where each screen lives, by the name the program knows it by: states and tests ask for a screen by
// name, and only this table knows its folder.
const folders = {
    "AddEditProductScreen": "catalogue",
    "AddStaffScreen": "staff",
    "CreateStoreScreen": "stores",
    "ManagerDashboardScreen": "manager",
    "MerchantDashboard": "owner",
    "MerchantEntryScreen": "sign_in",
    "MerchantLoginScreen": "sign_in",
    "MerchantRegisterScreen": "sign_in",
    "PrinterSetupScreen": "printing",
    "StaffDashboard": "counter",
    "StaffDetailsPage": "staff",
    "StoreAnalyticsScreen": "analytics",
    "StoreDetailsPage": "stores",
    "StoreProductsScreen": "catalogue",
    "SuggestionBoxScreen": "owner",
    "TodayTransactionsScreen": "payouts",
    "WebViewScreen": "stores",
}

// The screen's file as a URL for a StackView; empty for a name that is no screen.
function url(name) {
    const folder = folders[name]
    return folder === undefined ? "" : String(Qt.resolvedUrl("../" + folder + "/" + name + ".qml"))
}
