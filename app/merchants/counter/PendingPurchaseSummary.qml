pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// The purchase under verification, as the dashboard shows it while no dialog covers it.
Rectangle {
    id: summary

    property StaffDashboardState dashboard

    implicitHeight: content.implicitHeight + 32
    radius: AppTheme.radiusXLarge
    color: AppTheme.surface
    border.color: AppTheme.accentOutline

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: AppTheme.spacingXLarge
        spacing: AppTheme.spacingMedium

        PlainLabel {
            text: "Purchase Verification"
            font.pixelSize: AppTheme.fontSubtitle
            font.bold: true
            color: AppTheme.surfaceText
        }
        PlainLabel {
            objectName: "summaryCount"
            text: summary.dashboard.summaryScanned + " / " + summary.dashboard.summaryRequired + " items verified"
            color: AppTheme.surfaceVariantText
        }
        ProgressBar {
            objectName: "summaryProgress"
            Layout.fillWidth: true
            value: summary.dashboard.summaryFraction
            Material.accent: AppTheme.accent
        }
        // Rows in a plain column: a repeater's items come and go with each scan.
        Column {
            Layout.fillWidth: true
            spacing: AppTheme.spacingSmall
            Repeater {
                model: summary.dashboard.summaryRows
                delegate: Item {
                    id: row
                    required property var modelData
                    width: parent.width
                    height: 30
                    MaterialIcon {
                        id: mark
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.modelData.verified ? "check_circle" : "pending"
                        color: row.modelData.verified ? AppTheme.success : AppTheme.warning
                        size: 22
                    }
                    PlainLabel {
                        anchors.left: mark.right
                        anchors.leftMargin: AppTheme.spacingMedium
                        anchors.right: count.left
                        anchors.rightMargin: AppTheme.spacingMedium
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.name
                        elide: Text.ElideRight
                        color: AppTheme.surfaceText
                    }
                    PlainLabel {
                        id: count
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.scanned + " / " + row.modelData.required
                        font.bold: true
                        color: row.modelData.verified ? AppTheme.success : AppTheme.accentDark
                    }
                }
            }
        }
    }
}
