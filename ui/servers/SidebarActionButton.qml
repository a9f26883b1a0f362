import QtQuick

// A small framed text button of the channel column ("Settings", "Copy invite link", "+ New channel").
Item {
    id: button
    property string text: ""
    signal clicked()

    // The cell is the frame itself (label + 16 by 26): a cell of the label's size alone would let
    // neighbouring buttons overlap by 10 pixels and the frame reach into the line below.
    implicitWidth: label.implicitWidth + 16
    implicitHeight: 26
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        id: frame
        width: label.implicitWidth + 16
        height: 26
        color: Theme.control
        border.width: 1
        border.color: area.containsMouse ? Theme.border_strong : Theme.border
        radius: Theme.radius_4
        Behavior on border.color { ColorAnimation { duration: 120 } }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
        Text {
            id: label
            x: (frame.width - width) / 2
            y: (26 - height) / 2
            text: button.text
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_fixed_11
            color: Theme.text
        }
        Rectangle {
            anchors.fill: parent
            radius: frame.radius
            color: area.pressed ? Theme.press_veil : area.containsMouse ? Theme.hover_veil : Theme.transparent
            Behavior on color { ColorAnimation { duration: 120 } }
        }
    }
    Accessible.role: Accessible.Button
    Accessible.name: text
}
