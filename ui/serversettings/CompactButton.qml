import QtQuick

// The 34 px button of the server settings pages: the secondary look, the accent look of a main
// action, or the danger look (a red outline that fills red under the pointer). It is as wide as
// its label and a margin; `busy` keeps the look and takes no presses.
ButtonBase {
    id: button
    property bool accent: false
    property bool danger: false

    implicitWidth: caption.implicitWidth + 24
    implicitHeight: accent ? 38 : 34
    corner: UiScale.radius_8
    opacity: enabled && !busy ? 1.0 : 0.55
    Behavior on opacity { NumberAnimation { duration: 140 } }

    Rectangle {
        objectName: "CompactButtonFace"
        anchors.fill: parent
        radius: button.corner
        border.width: button.danger ? 1 : 0
        border.color: button.danger && !button.hovered && !button.pressed ? Theme.danger_muted : Theme.transparent
        color: button.danger
               ? (button.pressed ? Theme.danger_pressed : button.hovered ? Theme.alert : Theme.transparent)
               : button.accent
                 ? (button.pressed ? Theme.button_accent_pressed : button.hovered ? Theme.button_accent_hover : Theme.button_accent)
                 : (button.pressed ? Theme.button_pressed : button.hovered ? Theme.button_hover : Theme.button)
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    }
    Text {
        id: caption
        objectName: "CompactButtonLabel"
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: button.accent ? Theme.font_14 : Theme.font_12
        color: button.danger && !button.hovered && !button.pressed ? Theme.danger : Theme.text_on_accent
        Behavior on color { ColorAnimation { duration: 140 } }
        Accessible.ignored: true
    }
}
