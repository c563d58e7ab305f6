import QtQuick
import QtWebEngine

// The web view of the web page screen: scripts and links inside the page work; other windows do not open.
WebEngineView {
    objectName: "pageWebView"

    signal pageLoadStarted()
    signal pageLoadEnded(bool succeeded)

    settings.javascriptCanOpenWindows: false
    onNewWindowRequested: request => {}
    onLoadingChanged: request => {
        if (request.status === WebEngineView.LoadStartedStatus)
            pageLoadStarted()
        else
            pageLoadEnded(request.status === WebEngineView.LoadSucceededStatus)
    }
}
