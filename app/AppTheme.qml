pragma Singleton
import QtQuick

// The one palette of the module: every screen names its colours from here, so the whole
// module has one orange accent and each meaning (success, danger, pending) one colour.
QtObject {
    // The accent: app bars, filled buttons, focus, selection.
    readonly property color accent: "#EF6C00"
    readonly property color accentLight: "#FF9800"
    readonly property color accentDark: "#E65100"
    readonly property color accentText: "#FFFFFF"
    readonly property color accentContainer: "#FFF3E0"
    readonly property color accentOutline: "#FFCC80"
    readonly property color accentContainerText: "#BF360C"

    // Meanings the screens keep whatever the accent is.
    readonly property color success: "#2E7D32"
    readonly property color successContainer: "#E8F5E9"
    readonly property color successOutline: "#A5D6A7"
    readonly property color warning: "#EF6C00"
    readonly property color danger: "#C62828"
    readonly property color dangerContainer: "#FFEBEE"
    readonly property color dangerOutline: "#EF9A9A"
    readonly property color dangerContainerText: "#B71C1C"
    readonly property color info: "#1565C0"
    readonly property color admin: "#512DA8"
    readonly property color adminContainer: "#EDE7F6"

    // Neutrals.
    readonly property color background: "#FAFAFA"
    readonly property color surface: "#FFFFFF"
    readonly property color surfaceContainer: "#F5F5F5"
    readonly property color surfaceText: "#1A1C1E"
    readonly property color surfaceVariantText: "#43474E"
    readonly property color inverseSurface: "#323232"
    readonly property color border: "#E0E0E0"
    readonly property color divider: "#EEEEEE"
    readonly property color outlineVariant: "#C3C7CF"
    readonly property color grey: "#757575"
    readonly property color muted: "#9E9E9E"

    readonly property string iconFont: "Material Icons"

    // colour at the given opacity, for glows and tints.
    function faded(colour, opacity) {
        return Qt.rgba(colour.r, colour.g, colour.b, opacity)
    }
}
