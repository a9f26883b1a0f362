import QtQuick

// The centred "Retry" button under the sign-in form's error line: a new connection attempt.
Item {
    id: row
    signal clicked()
    implicitHeight: 34
    height: 34

    Rectangle {
        objectName: "RetryFace"
        width: 120
        height: 34
        x: (row.width - width) / 2
        radius: Theme.radius_8
        color: area.pressed ? Theme.button_pressed : (area.containsMouse ? Theme.button_hover : Theme.button)
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.clicked()
        }

        Text {
            anchors.centerIn: parent
            text: "Retry"
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_12
            color: Theme.text_on_accent
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
