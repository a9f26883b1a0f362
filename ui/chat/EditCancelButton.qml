import QtQuick

// "Cancel" beside the composer while a message is being edited: leaves the edit.
Rectangle {
    id: button
    signal clicked()

    width: 80
    height: 34
    implicitWidth: 80
    implicitHeight: 34
    radius: Theme.radius_8
    color: area.pressed ? Theme.button_pressed : area.containsMouse ? Theme.button_hover : Theme.button
    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Text {
        x: (80 - width) / 2
        y: (34 - height) / 2
        text: "Cancel"
        color: Theme.text_on_accent
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_12
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
