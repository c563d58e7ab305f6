pragma Singleton
import QtQuick

// Colour scheme generated from the blue seed; every screen takes its colours from here.
QtObject {
    readonly property color seed: "#2196F3"
    readonly property color primary: "#0061A4"
    readonly property color primaryText: "#FFFFFF"
    readonly property color primaryContainer: "#D1E4FF"
    readonly property color primaryContainerText: "#001D36"
    readonly property color secondaryContainer: "#D7E3F7"
    readonly property color surface: "#FDFCFF"
    readonly property color surfaceContainer: "#EEF1F8"
    readonly property color surfaceText: "#1A1C1E"
    readonly property color surfaceVariantText: "#43474E"
    readonly property color outlineVariant: "#C3C7CF"
    readonly property color grey: "#757575"
    readonly property color error: "#BA1A1A"
    readonly property color errorContainer: "#FFDAD6"
    readonly property string iconFont: "Material Icons"
}
