pragma ComponentBehavior: Bound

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
            id: entry
            // The whole row: its "id" role cannot be a property of that name.
            required property var modelData
            objectName: "storeCard"
            Layout.fillWidth: true
            padding: AppTheme.spacingXLarge
            background: Rectangle { radius: AppTheme.radiusLarge; color: parent.down ? AppTheme.accentContainer : AppTheme.surface; border.color: AppTheme.divider }
            onClicked: list.storeClicked(entry.modelData.id)
            contentItem: RowLayout {
                spacing: AppTheme.spacingLarge
                MaterialIcon { name: "storefront"; color: AppTheme.accent; size: 28 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingTiny
                    PlainLabel { Layout.fillWidth: true; text: entry.modelData.name; font.bold: true; font.pixelSize: AppTheme.fontBody; elide: Text.ElideRight }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: entry.modelData.address !== undefined ? entry.modelData.address : "No address"
                        color: AppTheme.grey
                        elide: Text.ElideRight
                    }
                }
                MaterialIcon { name: "chevron_right"; color: AppTheme.grey }
            }
        }
    }
}
