pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// A bottom sheet listing the banks; the search narrows the list shortly after typing stops.
Popup {
    id: sheet
    objectName: "bankPickerSheet"

    property CreateStoreScreenState createState
    signal chosen(string bank)

    parent: Overlay.overlay
    width: Math.min(parent.width, 720)
    height: Math.min(500, parent.height - 48)
    x: (parent.width - width) / 2
    y: parent.height - height
    modal: true
    padding: AppTheme.spacingXLarge
    background: Rectangle { color: AppTheme.surface; radius: AppTheme.radiusXLarge }

    onAboutToShow: {
        search.text = ""
        list.model = createState.banksMatching("")
    }
    KeyContract.initialFocus: search
    // Enter picks the bank the arrows have reached, else the only one the search leaves.
    KeyContract.onEnter: {
        if (filterDelay.running) {
            filterDelay.stop()
            filterDelay.triggered()
        }
        if (list.activeFocus && list.currentIndex >= 0)
            choose(list.model[list.currentIndex])
        else if (list.count === 1)
            choose(list.model[0])
    }

    function choose(bank) {
        close()
        chosen(bank)
    }

    Timer {
        id: filterDelay
        interval: 200
        onTriggered: list.model = sheet.createState.banksMatching(search.text)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: AppTheme.spacingMedium
        TextField {
            id: search
            objectName: "bankSearchField"
            Layout.fillWidth: true
            placeholderText: "Search bank..."
            leftPadding: AppTheme.iconInset
            onTextChanged: filterDelay.restart()
            Keys.onDownPressed: {
                list.currentIndex = 0
                list.forceActiveFocus(Qt.TabFocusReason)
            }
            MaterialIcon { name: "search"; x: 12; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.grey }
        }
        KeyList {
            id: list
            objectName: "bankList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            delegate: KeyDelegate {
                required property string modelData
                required property int index
                objectName: "bank" + index
                width: ListView.view.width
                highlighted: ListView.isCurrentItem && ListView.view.activeFocus
                text: modelData
                onClicked: sheet.choose(modelData)
            }
        }
    }
}
