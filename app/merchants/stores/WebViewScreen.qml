import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// One web page, given by its address, under a title bar.
Page {
    id: screen
    objectName: "WebViewScreen"

    property string pageAddress

    WebViewScreenState {
        id: pageState
        pageAddress: screen.pageAddress
    }

    header: ToolBar {
        Material.background: AppTheme.surface
        Material.foreground: AppTheme.surfaceText
        RowLayout {
            anchors.fill: parent
            BackButton { screen: screen }
            PlainLabel {
                objectName: "webViewTitle"
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spacingMedium
                text: screen.title
                elide: Text.ElideRight
                font.pixelSize: AppTheme.fontTitle
            }
        }
    }
    background: Rectangle { color: AppTheme.surface }

    Loader {
        id: web
        objectName: "pageLoader"
        anchors.fill: parent
        // The screen's own message stands in for the browser's error page.
        visible: pageState.problem === ""
        active: pageState.pageUrl.toString() !== ""
        source: "PageWebView.qml"
        onLoaded: item.url = pageState.pageUrl
        onStatusChanged: if (status === Loader.Error) pageState.loadFinished(false)
        Connections {
            target: web.item
            function onPageLoadStarted() { pageState.loadStarted() }
            function onPageLoadEnded(succeeded) { pageState.loadFinished(succeeded) }
        }
    }

    BusyIndicator {
        objectName: "pageSpinner"
        anchors.centerIn: parent
        running: pageState.loading
        visible: running
    }

    ColumnLayout {
        objectName: "pageError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: pageState.problem !== ""
        spacing: AppTheme.spacingMedium
        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "cloud_off"; size: 40; color: AppTheme.grey }
        PlainLabel {
            Layout.fillWidth: true
            text: pageState.problem
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
