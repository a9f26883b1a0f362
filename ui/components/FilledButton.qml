import QtQuick

// A filled button with a centred label: the accent look for the main action of a form or dialog
// ("Log in", "Create", "Join"), else the secondary one ("Cancel", "Retry", "Scan QR"). Its fill
// follows the pointer, pressed before hovered; dimmed while not enabled, "…" while busy.
ButtonBase {
    id: button
    property bool accent: false
    property real label_size: accent ? Theme.font_14 : Theme.font_12
    readonly property real label_width: caption.implicitWidth

    implicitWidth: caption.implicitWidth
    implicitHeight: accent ? 38 : 34
    corner: UiScale.radius_8
    opacity: enabled ? 1.0 : 0.45
    Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

    Rectangle {
        objectName: "ButtonFace"
        anchors.fill: parent
        radius: button.corner
        color: button.accent
               ? (button.pressed ? Theme.button_accent_pressed : button.hovered ? Theme.button_accent_hover : Theme.button_accent)
               : (button.pressed ? Theme.button_pressed : button.hovered ? Theme.button_hover : Theme.button)
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    }
    Text {
        id: caption
        objectName: "ButtonLabel"
        anchors.centerIn: parent
        text: button.busy ? "\u2026" : button.label
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: button.label_size
        font.weight: button.accent ? Font.DemiBold : Font.Normal
        color: Theme.text_on_accent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
