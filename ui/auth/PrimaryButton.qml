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
        radius: Theme.radius_8
        color: area.pressed ? Theme.button_accent_pressed : (area.containsMouse ? Theme.button_accent_hover : Theme.button_accent)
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
            font.family: Theme.font_medium
            font.weight: 600
            font.pixelSize: Theme.font_14
            color: Theme.text_on_accent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
