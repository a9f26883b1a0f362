import QtQuick

// One button of the call card: a 30-high rounded body as wide as its caption plus 24 (and the
// status square with its gap when shown), its colours given by the use, with a veil that
// follows the pointer over it.
ButtonBase {
    id: button
    property color fill: Theme.transparent
    property color border_tint: Theme.border
    property color label_color: Theme.text
    property bool show_dot: false
    property color dot_color: Theme.accent

    corner: 6
    implicitWidth: 12 + (show_dot ? 6 + 6 : 0) + caption.implicitWidth + 12
    implicitHeight: 30
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        objectName: "CallCardButtonBody"
        anchors.fill: parent
        radius: 6
        border.width: 1
        color: button.fill
        border.color: button.border_tint
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }
    Rectangle {
        objectName: "CallCardButtonDot"
        visible: button.show_dot
        x: 12
        y: (button.height - height) / 2
        width: 6
        height: 6
        color: button.dot_color
    }
    Text {
        id: caption
        objectName: "CallCardButtonLabel"
        x: 12 + (button.show_dot ? 12 : 0)
        width: implicitWidth
        height: 30
        text: button.label
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_fixed_11
        color: button.label_color
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    Rectangle {
        objectName: "CallCardButtonVeil"
        anchors.fill: parent
        radius: 6
        color: button.pressed ? Theme.press_veil : button.hovered ? Theme.hover_veil_strong : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120 } }
    }
}
