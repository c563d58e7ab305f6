pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevlo

// Picks a time of day, starting at the current time; cancelling picks nothing.
Dialog {
    id: picker
    objectName: "timePickerDialog"

    // What the caller is picking for; it reads it back in onPicked.
    property string target
    signal picked(int hour, int minute)

    function pick(forTarget) {
        const now = new Date()
        hours.currentIndex = (now.getHours() + 11) % 12
        minutes.currentIndex = now.getMinutes()
        half.currentIndex = now.getHours() >= 12 ? 1 : 0
        target = forTarget
        open()
        // Placed at once, not turned there, so the columns line up from the first frame.
        for (const column of [hours, minutes, half])
            column.positionViewAtIndex(column.currentIndex, Tumbler.Center)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Select time"
    KeyContract.initialFocus: hours
    KeyContract.onEnter: okButton.clicked()

    RowLayout {
        spacing: AppTheme.spacingMedium
        WheelTumbler {
            id: hours
            objectName: "hourTumbler"
            model: 12
            delegate: TumblerLabel { text: modelData + 1 }
        }
        PlainLabel { text: ":"; font.pixelSize: AppTheme.fontHeadline }
        WheelTumbler {
            id: minutes
            objectName: "minuteTumbler"
            model: 60
            delegate: TumblerLabel { text: String(modelData).padStart(2, "0") }
        }
        WheelTumbler {
            id: half
            objectName: "halfTumbler"
            model: ["AM", "PM"]
            wrap: false
            delegate: TumblerLabel {
                id: option
                objectName: "halfOption" + modelData
                text: modelData
                // A click picks the half at once; left to the view, the column turns back to where it was.
                TapHandler {
                    onTapped: {
                        half.currentIndex = option.index
                        half.positionViewAtIndex(option.index, Tumbler.Center)
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button { objectName: "timeCancelButton"; text: "Cancel"; flat: true; onClicked: picker.close() }
        Button {
            id: okButton
            objectName: "timeOkButton"
            text: "OK"
            flat: true
            onClicked: {
                picker.close()
                picker.picked((hours.currentIndex + 1) % 12 + half.currentIndex * 12, minutes.currentIndex)
            }
        }
    }

    // A tumbler that also turns with the mouse wheel, one value a notch, and with the arrow keys.
    component WheelTumbler: Tumbler {
        id: column
        property real pendingDelta: 0
        function turn(steps) {
            const next = column.currentIndex + steps
            column.currentIndex = column.wrap ? ((next % column.count) + column.count) % column.count
                                              : Math.max(0, Math.min(column.count - 1, next))
            // Settles any turn the column's own view started.
            column.positionViewAtIndex(column.currentIndex, Tumbler.Center)
        }
        focusPolicy: Qt.StrongFocus
        Keys.onUpPressed: turn(-1)
        Keys.onDownPressed: turn(1)
        WheelHandler {
            onWheel: event => {
                column.pendingDelta += event.angleDelta.y
                const steps = Math.trunc(column.pendingDelta / 120)
                if (steps === 0)
                    return
                column.pendingDelta -= steps * 120
                column.turn(-steps)
            }
        }
        Rectangle {
            anchors.fill: parent
            visible: column.visualFocus
            color: "transparent"
            border.color: AppTheme.accent
            border.width: 2
            radius: AppTheme.radiusSmall
        }
    }

    component TumblerLabel: PlainLabel {
        required property var modelData
        required property int index
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: AppTheme.fontTitle
        opacity: 1.0 - Math.abs(Tumbler.displacement) / (Tumbler.tumbler.visibleItemCount / 2)
    }
}
