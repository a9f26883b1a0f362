import QtQuick

// A voice note in a message: "▶ Voice message"; a click, Enter or Space asks for it to be played.
ButtonBase {
    id: bubble

    width: 220
    height: 44
    corner: UiScale.radius_8
    label: "Play the voice message"

    Rectangle {
        anchors.fill: parent
        radius: bubble.corner
        color: Theme.sunken
        border.width: 1
        border.color: bubble.hovered ? Theme.accent : Theme.border
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }
    Row {
        x: 10
        y: 10
        spacing: 8
        Text {
            height: 24
            text: "▶"
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_14
            color: Theme.accent
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
        Text {
            height: 24
            text: "Voice message"
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_12
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
    }
}
