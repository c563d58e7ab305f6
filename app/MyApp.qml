import QtQuick
import QtQuick.Controls
import Brevlo

// The app shell: home is the entry screen; "/merchant" is the one named route.
Item {
    id: app

    readonly property string title: "Brevlo"
    readonly property var routes: ({ "/merchant": String(Qt.resolvedUrl("merchants/MerchantEntryScreen.qml")) })

    function openRoute(name) {
        const url = routes[name]
        if (url !== undefined)
            navigator.push(url)
    }

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: String(Qt.resolvedUrl("merchants/MerchantEntryScreen.qml"))
    }

    NoticeHost { objectName: "noticeHost"; screen: navigator.currentItem }
    ButtonKeys {}
    FocusKeeper { window: app.Window.window }
    FocusRing { id: focusRing; parent: app.Window.contentItem }
    FocusInView { target: focusRing.target }
}
