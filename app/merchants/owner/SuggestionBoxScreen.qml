import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo

// A suggestion for the makers, tagged with a category; thanks, then back to the dashboard.
Page {
    id: screen
    objectName: "SuggestionBoxScreen"

    SuggestionBoxScreenState {
        id: boxState
        objectName: "suggestionState"
        text: suggestionField.text
        // Closes this box only, and only while it is the screen on top.
        onCloseRequested: if (screen.StackView.view && screen.StackView.view.currentItem === screen)
                              screen.StackView.view.pop()
    }

    readonly property color tint: boxState.categories[boxState.selectedCategory].color

    background: Rectangle {
        color: AppTheme.background
        clip: true
        GlowCircle { x: parent.width - width * 0.6; y: -height * 0.4; baseSize: 320; color: AppTheme.faded(AppTheme.accentLight, 0.2) }
        GlowCircle { x: -width * 0.4; y: parent.height - height * 0.6; baseSize: 280; color: AppTheme.faded(AppTheme.accent, 0.2) }
    }

    header: ToolBar {
        height: 60
        background: Rectangle { color: "transparent" }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "suggestionBackButton"
                Accessible.name: "Back"
                contentItem: MaterialIcon { name: "arrow_back" }
                onClicked: boxState.leave()
            }
            PlainLabel { text: "Suggestion Box"; font.pixelSize: AppTheme.fontTitle; font.bold: true; Layout.fillWidth: true }
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        visible: !boxState.submitted

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 48, 720)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingXLarge

            Pane {
                id: banner
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingMedium
                padding: AppTheme.spacingXLarge
                background: Rectangle {
                    radius: AppTheme.radiusXLarge
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: AppTheme.accentLight }
                        GradientStop { position: 1.0; color: AppTheme.accent }
                    }
                }
                transform: Translate {
                    SequentialAnimation on y {
                        loops: Animation.Infinite
                        NumberAnimation { from: 0; to: -6; duration: 4000; easing.type: Easing.InOutSine }
                        NumberAnimation { from: -6; to: 0; duration: 4000; easing.type: Easing.InOutSine }
                    }
                }
                RowLayout {
                    anchors.fill: parent
                    spacing: AppTheme.spacingXLarge
                    PlainLabel { text: "🚀"; font.pixelSize: AppTheme.fontHero }
                    ColumnLayout {
                        spacing: AppTheme.spacingTiny
                        PlainLabel { text: "Help Improve Brevlo"; color: AppTheme.accentText; font.pixelSize: AppTheme.fontTitle; font.bold: true }
                        PlainLabel { text: "Your ideas shape the future"; color: AppTheme.accentContainer; font.pixelSize: AppTheme.fontSmall }
                    }
                }
            }

            PlainLabel { text: "Choose Category"; font.pixelSize: AppTheme.fontBody; font.bold: true }
            KeyList {
                objectName: "categoryRow"
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                orientation: ListView.Horizontal
                spacing: AppTheme.spacingLarge
                clip: true
                model: boxState.categories
                currentIndex: boxState.selectedCategory
                delegate: KeyDelegate {
                    required property var modelData
                    required property int index
                    readonly property bool selected: index === boxState.selectedCategory
                    objectName: "category" + modelData.title
                    width: 120
                    height: 92
                    onClicked: boxState.selectedCategory = index
                    background: Rectangle {
                        radius: AppTheme.radiusLarge
                        border.color: selected ? "transparent" : AppTheme.border
                        gradient: Gradient {
                            GradientStop {
                                position: 0.0
                                color: selected ? modelData.color : AppTheme.surface
                                Behavior on color { ColorAnimation { duration: 300 } }
                            }
                            GradientStop {
                                position: 1.0
                                color: selected ? AppTheme.faded(modelData.color, 0.7) : AppTheme.surface
                                Behavior on color { ColorAnimation { duration: 300 } }
                            }
                        }
                    }
                    contentItem: ColumnLayout {
                        spacing: AppTheme.spacingSmall
                        PlainLabel { Layout.alignment: Qt.AlignHCenter; text: modelData.emoji; font.pixelSize: AppTheme.fontDisplay }
                        PlainLabel {
                            Layout.alignment: Qt.AlignHCenter
                            text: modelData.title
                            font.bold: true
                            color: selected ? AppTheme.accentText : AppTheme.surfaceText
                            Behavior on color { ColorAnimation { duration: 300 } }
                        }
                    }
                }
            }

            PlainLabel { text: "Your Suggestion"; font.pixelSize: AppTheme.fontBody; font.bold: true }
            TextArea {
                id: suggestionField
                objectName: "suggestionField"
                Layout.fillWidth: true
                Layout.preferredHeight: 8 * 22 + 24
                placeholderText: "Tell us what would make your experience better..."
                wrapMode: TextEdit.Wrap
                padding: AppTheme.spacingLarge
                background: Rectangle {
                    radius: AppTheme.radiusLarge
                    color: AppTheme.surface
                    border.width: 2
                    border.color: AppTheme.faded(screen.tint, 0.6)
                    Behavior on border.color { ColorAnimation { duration: 250 } }
                }
            }

            Button {
                objectName: "submitSuggestionButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                enabled: !boxState.busy
                onClicked: boxState.submitSuggestion()
                background: Rectangle { radius: AppTheme.radiusLarge; color: screen.tint; opacity: parent.enabled ? 1 : 0.6 }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingMedium
                    Item { Layout.fillWidth: true }
                    BusyIndicator { visible: boxState.busy; running: visible; Layout.preferredWidth: 24; Layout.preferredHeight: 24 }
                    PlainLabel {
                        objectName: "submitLabel"
                        text: boxState.busy ? "Submitting..." : "Submit Suggestion"
                        color: AppTheme.accentText
                        font.bold: true
                        font.pixelSize: AppTheme.fontBody
                    }
                    Item { Layout.fillWidth: true }
                }
            }
            Item { Layout.preferredHeight: 24 }
        }
    }

    Pane {
        id: thanks
        objectName: "thankYouCard"
        visible: boxState.submitted
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        padding: AppTheme.spacingXXLarge
        opacity: visible ? 1 : 0
        scale: visible ? 1 : 0.8
        Behavior on opacity { NumberAnimation { duration: 800 } }
        Behavior on scale { NumberAnimation { duration: 800; easing.type: Easing.OutBack } }
        background: Rectangle { radius: AppTheme.radiusXXLarge; color: AppTheme.surface; border.color: AppTheme.divider }
        ColumnLayout {
            anchors.fill: parent
            spacing: AppTheme.spacingLarge
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 88; height: 88; radius: width / 2
                color: AppTheme.success
                scale: thanks.visible ? 1 : 0
                Behavior on scale { SpringAnimation { spring: 3; damping: 0.2 } }
                MaterialIcon { anchors.centerIn: parent; name: "thumb_up"; color: AppTheme.accentText; size: 44 }
            }
            PlainLabel { Layout.alignment: Qt.AlignHCenter; text: "Thank You 🎉"; font.pixelSize: AppTheme.fontHeadline; font.bold: true }
            PlainLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Your input helps improve the Brevlo experience for everyone."
                color: AppTheme.grey
            }
            Button {
                objectName: "closeSuggestionButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Close"
                highlighted: true
                Material.accent: AppTheme.success
                onClicked: boxState.leave()
            }
        }
    }

    component GlowCircle: Rectangle {
        property real baseSize
        width: baseSize; height: baseSize; radius: width / 2
        SequentialAnimation on scale {
            loops: Animation.Infinite
            NumberAnimation { from: 1.0; to: 1.15; duration: 3000; easing.type: Easing.InOutSine }
            NumberAnimation { from: 1.15; to: 1.0; duration: 3000; easing.type: Easing.InOutSine }
        }
    }
}
