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
        color: "#1C1726"
        border.width: 1
        border.color: area.containsMouse ? "#4A4258" : "#383045"
        radius: 4 * UiScale.scale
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
            font.pixelSize: 11
            color: "#E3DEEE"
        }
        Rectangle {
            anchors.fill: parent
            radius: frame.radius
            color: area.pressed ? "#2E000000" : area.containsMouse ? "#0DFFFFFF" : "transparent"
            Behavior on color { ColorAnimation { duration: 120 } }
        }
    }
    Accessible.role: Accessible.Button
    Accessible.name: text
}
