import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// A white card of the store and staff detail pages.
Pane {
    Layout.fillWidth: true
    padding: 18
    background: Rectangle { radius: 14; color: AppTheme.surface; border.color: AppTheme.divider }
}
