import QtQuick

// The small bordered text button of the composer's strips ("Cancel" of the reply banner,
// "Remove" of the attachment bar): as wide as its label plus 20, 30 high.
Rectangle {
    id: button
    property string label: ""
    signal clicked()

    width: caption.implicitWidth + 20
    height: 30
    radius: Theme.radius_4
    border.width: 1
    color: area.pressed ? Theme.control_pressed : area.containsMouse ? Theme.hover : Theme.control
    border.color: area.containsMouse ? Theme.border_strong : Theme.border
    Behavior on color { ColorAnimation { duration: 120 } }
    Behavior on border.color { ColorAnimation { duration: 120 } }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Text {
        id: caption
        objectName: "StripLabel"
        x: (button.width - width) / 2
        y: (30 - height) / 2
        text: button.label
        color: Theme.text
        font.pixelSize: Theme.font_12
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
