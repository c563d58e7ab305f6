pragma Singleton
import QtQuick
import Brevlo

// How a notice's kind looks, wherever one is shown.
QtObject {
    function colourOf(kind) {
        switch (kind) {
        case Notice.Success: return AppTheme.success
        case Notice.Warning: return AppTheme.warning
        case Notice.Error: return AppTheme.danger
        default: return AppTheme.info
        }
    }
    function iconOf(kind) {
        switch (kind) {
        case Notice.Success: return "check_circle"
        case Notice.Warning: return "warning_amber"
        case Notice.Error: return "error"
        default: return "info"
        }
    }
}
