pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// The staff of all the owner's stores that pass the search.
ColumnLayout {
    id: list
    property bool loading
    property string problem
    // A list model of staff entries: uid, name, email, storeId, storeName.
    property var staff
    spacing: AppTheme.spacingMedium

    BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: list.loading; running: visible }

    PlainLabel {
        objectName: "staffError"
        Layout.fillWidth: true
        visible: list.problem !== ""
        text: "Error: " + list.problem
        color: AppTheme.danger
        wrapMode: Text.Wrap
    }

    PlainLabel {
        objectName: "noStaff"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: AppTheme.spacingXXLarge
        visible: !list.loading && list.problem === "" && list.staff.count === 0
        text: "No staff found"
        color: AppTheme.grey
        font.pixelSize: AppTheme.fontBody
    }

    Repeater {
        objectName: "staffCards"
        model: list.staff
        Pane {
            id: entry
            required property var name
            required property var email
            required property var storeName
            objectName: "staffCard"
            Layout.fillWidth: true
            padding: AppTheme.spacingXLarge
            background: Rectangle { radius: AppTheme.radiusLarge; color: AppTheme.surface; border.color: AppTheme.divider }
            RowLayout {
                anchors.fill: parent
                spacing: AppTheme.spacingLarge
                MaterialIcon { name: "person"; color: AppTheme.accent; size: 28 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingTiny
                    PlainLabel { Layout.fillWidth: true; text: entry.name; font.bold: true; font.pixelSize: AppTheme.fontBody; elide: Text.ElideRight }
                    PlainLabel { Layout.fillWidth: true; text: entry.email; color: AppTheme.grey; elide: Text.ElideRight }
                    PlainLabel { Layout.fillWidth: true; text: "Store: " + entry.storeName; color: AppTheme.grey; elide: Text.ElideRight }
                }
            }
        }
    }
}
