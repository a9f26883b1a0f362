import QtQuick

// A voice note in a message: "▶ Voice message"; a click asks for it to be played.
Rectangle {
    id: bubble
    signal clicked()

    width: 220
    height: 44
    radius: UiScale.radius_8
    color: Theme.sunken
    border.width: 1
    border.color: area.containsMouse ? Theme.accent : Theme.border
    Behavior on border.color { ColorAnimation { duration: 120 } }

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
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            height: 24
            text: "Voice message"
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_12
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        Accessible.ignored: true
        onClicked: bubble.clicked()
    }
}
