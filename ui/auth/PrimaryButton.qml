import QtQuick

// The form's main button ("Log in", "Send code", "Verify"): full strength and clickable while
// `active`, "…" while `busy`. Its colour follows the pointer: pressed, hovered, idle.
Item {
    id: button
    property string label: ""
    property bool active: true
    property bool busy: false
    signal clicked()

    implicitWidth: caption.implicitWidth
    implicitHeight: 38
    height: 38
    opacity: active ? 1.0 : 0.45
    Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

    Rectangle {
        id: face
        objectName: "ButtonFace"
        anchors.fill: parent
        radius: UiScale.radius_8
        color: area.pressed ? "#6939D1" : (area.containsMouse ? "#8B5CF6" : "#7C4DE8")
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

        MouseArea {
            id: area
            anchors.fill: parent
            enabled: button.active && !button.busy
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }

        Text {
            id: caption
            objectName: "ButtonLabel"
            anchors.centerIn: parent
            text: button.busy ? "\u2026" : button.label
            textFormat: Text.PlainText
            font.family: "Roboto Medium"
            font.weight: 600
            font.pixelSize: 14 * UiScale.scale
            color: "#FFFFFF"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
