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
        radius: UiScale.radius_8
        color: area.pressed ? "#383045" : (area.containsMouse ? "#584E6B" : "#453D54")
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
            font.family: "Roboto Medium"
            font.pixelSize: 12 * UiScale.scale
            color: "#FFFFFF"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
