import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// A white card of the store and staff detail pages.
Pane {
    Layout.fillWidth: true
    padding: AppTheme.spacingXLarge
    background: Rectangle { radius: AppTheme.radiusLarge; color: AppTheme.surface; border.color: AppTheme.divider }
}
