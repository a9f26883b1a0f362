import QtQuick

// One quick reaction of the action bar: an emoji that toggles the user's reaction on the message.
ButtonBase {
    id: button
    property string emoji: ""
    signal hover_changed(bool hovered)

    accessible_name: emoji
    width: label.implicitWidth + 14
    height: 24
    onHoveredChanged: hover_changed(hovered)

    Rectangle {
        anchors.fill: parent
        radius: button.corner
        color: button.hovered ? Theme.hover : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120 } }
    }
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
        Accessible.ignored: true
    }
}
