import QtQuick

// One quick reaction of the action bar: an emoji that toggles the user's reaction on the message.
Rectangle {
    id: button
    property string emoji: ""
    signal clicked()
    signal hover_changed(bool hovered)

    readonly property bool hovered: area.containsMouse

    width: label.implicitWidth + 14
    height: 24
    radius: Theme.radius_4
    color: hovered ? Theme.hover : Theme.transparent
    Behavior on color { ColorAnimation { duration: 120 } }

    Text {
        id: label
        text: button.emoji
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_fixed_14
        color: button.hovered ? Theme.text : Theme.text_muted
        Behavior on color { ColorAnimation { duration: 120 } }
        width: implicitWidth
        height: implicitHeight
        x: (button.width - width) / 2
        y: (24 - height) / 2
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: button.emoji
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        Accessible.ignored: true
        onContainsMouseChanged: button.hover_changed(containsMouse)
        onClicked: button.clicked()
    }
}
