import QtQuick

// "Cancel" beside the composer while a message is being edited: leaves the edit.
Rectangle {
    id: button
    signal clicked()

    width: 80
    height: 34
    implicitWidth: 80
    implicitHeight: 34
    radius: 8 * UiScale.scale
    color: area.pressed ? "#383045" : area.containsMouse ? "#584E6B" : "#453D54"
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
        color: "#FFFFFF"
        font.family: "Roboto Medium"
        font.pixelSize: 12 * UiScale.scale
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
