import QtQuick

// The outlined red button of a destructive step ("Block", "Yes, block"): a red edge and label at
// rest, filled red with a white label under the pointer, darker while pressed.
ButtonBase {
    id: button
    implicitWidth: caption.implicitWidth + 20
    implicitHeight: 34
    corner: UiScale.radius_8

    readonly property bool lit: hovered || pressed

    Rectangle {
        objectName: "DangerButtonFace"
        anchors.fill: parent
        radius: button.corner
        color: button.pressed ? Theme.danger_pressed : button.hovered ? Theme.alert : Theme.danger_clear
        border.width: 1
        border.color: button.lit ? Theme.danger_clear : Theme.error_edge
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
        Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    }
    Text {
        id: caption
        objectName: "DangerButtonLabel"
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_12
        color: button.lit ? Theme.text_on_accent : Theme.danger
        Behavior on color { ColorAnimation { duration: 140 } }
        Accessible.ignored: true
    }
}
