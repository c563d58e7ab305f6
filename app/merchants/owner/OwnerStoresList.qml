import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// The owner's stores that pass the search; a tap opens the store.
ColumnLayout {
    id: list
    property bool loaded
    // A list model of rows with id, name and address.
    property var stores
    signal storeClicked(string id)
    spacing: AppTheme.spacingMedium

    BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: !list.loaded; running: visible }

    ColumnLayout {
        objectName: "noStores"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: AppTheme.spacingXXLarge
        visible: list.loaded && list.stores.count === 0
        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "store"; size: 72; color: AppTheme.muted }
        PlainLabel { Layout.alignment: Qt.AlignHCenter; text: "No stores yet"; color: AppTheme.grey; font.pixelSize: AppTheme.fontBody }
    }

    Repeater {
        objectName: "storeCards"
        model: list.stores
        KeyDelegate {
            required property var modelData
            objectName: "storeCard"
            Layout.fillWidth: true
            padding: AppTheme.spacingXLarge
            background: Rectangle { radius: AppTheme.radiusLarge; color: parent.down ? AppTheme.accentContainer : AppTheme.surface; border.color: AppTheme.divider }
            onClicked: list.storeClicked(modelData.id)
            contentItem: RowLayout {
                spacing: AppTheme.spacingLarge
                MaterialIcon { name: "storefront"; color: AppTheme.accent; size: 28 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingTiny
                    PlainLabel { Layout.fillWidth: true; text: modelData.name; font.bold: true; font.pixelSize: AppTheme.fontBody; elide: Text.ElideRight }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: modelData.address !== undefined ? modelData.address : "No address"
                        color: AppTheme.grey
                        elide: Text.ElideRight
                    }
                }
                MaterialIcon { name: "chevron_right"; color: AppTheme.grey }
            }
        }
    }
}
