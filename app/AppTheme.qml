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

    // Type scale (pixel sizes). Screens pick the role, so one heading looks like every other.
    readonly property int fontCaption: 12 // badges, chips, hints, field captions
    readonly property int fontSmall: 14 // secondary lines under a title
    readonly property int fontBody: 16 // running text, list titles, button labels
    readonly property int fontSubtitle: 18 // section headings inside a card
    readonly property int fontTitle: 20 // app bars and sheet titles
    readonly property int fontHeadline: 22 // dialog and page headlines, figures in a card
    readonly property int fontDisplay: 28 // the big figures of a dashboard
    readonly property int fontHero: 40 // one decorative glyph on a banner

    // Spacing, on a 4-pixel grid: gaps in rows and columns, margins and padding.
    readonly property int spacingTiny: 2 // lines of one label stack
    readonly property int spacingSmall: 4
    readonly property int spacingMedium: 8
    readonly property int spacingLarge: 12
    readonly property int spacingXLarge: 16
    readonly property int spacingXXLarge: 24
    readonly property int spacingHuge: 32
    // Room a field leaves for the icon in front of its text (or the button behind it).
    readonly property int iconInset: 44

    // Corner radii; circles and pills use half their own height instead.
    readonly property int radiusSmall: 4 // badges, small outlined fields
    readonly property int radiusMedium: 8 // thumbnails, small buttons
    readonly property int radiusLarge: 12 // cards, list rows, buttons
    readonly property int radiusXLarge: 16 // panels, sheets, large cards
    readonly property int radiusXXLarge: 20 // dialogs

    // The keyboard focus ring: dark with a light halo inside, so it shows on the orange app bars,
    // on filled buttons and on white cards alike.
    readonly property color focusRing: surfaceText
    readonly property color focusHalo: surface
    readonly property int focusRingWidth: 2

    // colour at the given opacity, for glows and tints.
    function faded(colour, opacity) {
        return Qt.rgba(colour.r, colour.g, colour.b, opacity)
    }
}
