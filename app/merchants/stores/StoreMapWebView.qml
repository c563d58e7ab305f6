import QtQuick
import QtWebChannel
import QtWebEngine

// The embedded browser of a store map: its page sees the module only through the bridge.
WebEngineView {
    id: view
    objectName: "mapWebView"

    property QtObject bridge

    smooth: false
    settings.javascriptCanOpenWindows: false
    webChannel: WebChannel { id: channel }
    onBridgeChanged: if (bridge) channel.registerObject("host", bridge)
    // The page opens no other windows.
    onNewWindowRequested: request => {}
    // The view keeps the page the module wrote (its only load the module starts): a link, a form, a
    // script or a reload never puts another document beside the bridge.
    onNavigationRequested: request => {
        if (request.isMainFrame && request.navigationType !== WebEngineNavigationRequest.TypedNavigation)
            request.reject()
    }
    onJavaScriptConsoleMessage: (level, message) => {
        if (level === WebEngineView.ErrorMessageLevel)
            console.warn("Map page:", message)
    }
}
