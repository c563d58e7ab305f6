import QtQuick
import QtQuick.Controls
import Brevlo

// Shows every notice the screens send: a snack bar or a dialog, coloured by its kind.
Item {
    id: host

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

    Connections {
        target: Notices
        function onRequested(kind, presentation, title, text) {
            if (presentation === Notice.Dialog) {
                dialog.iconName = host.iconOf(kind)
                dialog.colour = host.colourOf(kind)
                dialog.heading = title
                dialog.message = text
                dialog.open()
            } else {
                snackBar.color = host.colourOf(kind)
                snackBar.show(title === "" ? text : title + ": " + text)
            }
        }
    }

    SnackBar { id: snackBar; objectName: "noticeSnackBar" }
    NoticeDialog { id: dialog; objectName: "noticeDialog" }
}
