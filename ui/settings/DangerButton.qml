import QtQuick

// The outlined red button of an action that cannot be taken back ("Log out", "Delete"): red
// outline and label at rest, filled red under the pointer, darker while pressed.
ButtonBase {
    id: button
    property real label_size: Theme.font_12

    implicitWidth: caption.implicitWidth
    implicitHeight: 34
    corner: UiScale.radius_8

    Rectangle {
        objectName: "DangerFace"
        anchors.fill: parent
        radius: button.corner
        border.width: 1
        color: button.pressed ? Theme.danger_pressed : button.hovered ? Theme.alert : Theme.transparent
        border.color: button.pressed || button.hovered ? Theme.transparent : Theme.error_edge
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
        Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    }
    Text {
        id: caption
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: button.label_size
        color: button.pressed || button.hovered ? Theme.text_on_accent : Theme.error
        Behavior on color { ColorAnimation { duration: 140 } }
        Accessible.ignored: true
    }
}
