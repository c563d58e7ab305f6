import QtQuick
import QtQuick.Controls
import Brevlo
import "merchants/shared/screen_navigation.js" as Screens

// The app shell: home is the entry screen; "/merchant" is the one named route.
Item {
    id: app

    readonly property string title: "Brevlo"
    readonly property var routes: ({ "/merchant": Screens.url("MerchantEntryScreen") })

    function openRoute(name) {
        const url = routes[name]
        if (url !== undefined)
            navigator.push(url)
    }

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: Screens.url("MerchantEntryScreen")
    }

    NoticeHost { objectName: "noticeHost"; screen: navigator.currentItem }
    ButtonKeys {}
    FocusKeeper { window: app.Window.window }
    FocusRing { id: focusRing; parent: app.Window.contentItem }
    FocusInView { target: focusRing.target }
}
