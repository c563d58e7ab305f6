import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// The store's position on a map: a click or a marker drag reports a position; a new
// initialLocation moves the page's marker there.
Item {
    id: map

    property var initialLocation: null
    property real mapHeight: 380
    // The scrolling page around the map: until the map is clicked, the wheel scrolls the page
    // instead of zooming the map; leaving the map hands the wheel back to the page.
    property Flickable page: null
    property bool inUse: false
    signal locationPicked(var position)

    implicitHeight: mapHeight
    Layout.fillWidth: true
    Layout.preferredHeight: mapHeight

    StoreMapState {
        id: mapState
        initialLocation: map.initialLocation
        onLocationPicked: position => map.locationPicked(position)
    }

    Component.onCompleted: mapState.initializeWebView()

    Loader {
        id: webView
        objectName: "mapWebViewLoader"
        anchors.fill: parent
        visible: mapState.ready
        active: mapState.html !== ""
        source: "StoreMapWebView.qml"
        onLoaded: {
            item.bridge = mapState.bridge
            item.loadHtml(mapState.html, mapState.baseUrl)
            mapState.pageHandedOver()
        }
        onStatusChanged: if (status === Loader.Error) mapState.initializationFailed("The embedded web view is not available on this machine.")
    }

    Item {
        objectName: "mapWheelGuard"
        anchors.fill: parent
        z: 1
        HoverHandler { onHoveredChanged: if (!hovered) map.inUse = false }
        PointHandler { onActiveChanged: if (active) map.inUse = true }
        WheelHandler {
            enabled: map.page !== null && !map.inUse
            onWheel: event => {
                const page = map.page
                const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y
                                                      : event.angleDelta.y / 120 * Qt.styleHints.wheelScrollLines * 24
                const bottom = Math.max(page.originY, page.originY + page.contentHeight - page.height)
                page.contentY = Math.max(page.originY, Math.min(bottom, page.contentY - step))
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: !mapState.ready
        color: AppTheme.divider

        ColumnLayout {
            visible: mapState.problem === ""
            anchors.centerIn: parent
            spacing: AppTheme.spacingLarge
            BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: parent.visible }
            PlainLabel { Layout.alignment: Qt.AlignHCenter; text: "Loading Google Maps..."; color: AppTheme.grey }
        }

        ColumnLayout {
            objectName: "mapError"
            visible: mapState.problem !== ""
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: AppTheme.spacingMedium
            MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "error"; color: AppTheme.danger; size: 40 }
            PlainLabel {
                Layout.fillWidth: true
                text: "Unable to load the Windows map."
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            PlainLabel {
                Layout.fillWidth: true
                text: mapState.problem
                font.pixelSize: AppTheme.fontCaption
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
    }
}
