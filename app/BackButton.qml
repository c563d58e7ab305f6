import QtQuick
import QtQuick.Controls

// Back to the screen beneath, shown only when there is one.
ToolButton {
    objectName: "backButton"
    property Item screen
    visible: screen !== null && screen.StackView.index > 0
    contentItem: MaterialIcon { name: "arrow_back"; color: parent.icon.color }
    onClicked: screen.StackView.view.pop()
    Accessible.name: "Back"
}
