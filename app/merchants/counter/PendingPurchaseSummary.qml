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
                    required property var modelData
                    width: parent.width
                    height: 30
                    MaterialIcon {
                        id: mark
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.verified ? "check_circle" : "pending"
                        color: modelData.verified ? AppTheme.success : AppTheme.warning
                        size: 22
                    }
                    PlainLabel {
                        anchors.left: mark.right
                        anchors.leftMargin: AppTheme.spacingMedium
                        anchors.right: count.left
                        anchors.rightMargin: AppTheme.spacingMedium
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name
                        elide: Text.ElideRight
                        color: AppTheme.surfaceText
                    }
                    PlainLabel {
                        id: count
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.scanned + " / " + modelData.required
                        font.bold: true
                        color: modelData.verified ? AppTheme.success : AppTheme.accentDark
                    }
                }
            }
        }
    }
}
