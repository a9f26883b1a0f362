import QtQuick

// The small outline button ("Close", "Cancel", "Settings", "+ New channel"): as wide as its label
// plus 16 and 26 high, in fixed pixels; only the corners follow the UI scale. The border lightens
// and a faint veil lies over it under the pointer, a dark shade while pressed.
ButtonBase {
    id: button
    //! The face and the label; the staff actions tint them by what they do.
    property color fill: Theme.control
    property color text_color: Theme.text

    implicitWidth: caption.implicitWidth + 16
    implicitHeight: 26
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        objectName: "OutlineButtonFace"
        anchors.fill: parent
        radius: button.corner
        color: button.fill
        border.width: 1
        border.color: button.hovered ? Theme.border_strong : Theme.border
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }
    Text {
        id: caption
        objectName: "OutlineButtonLabel"
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_fixed_11
        color: button.text_color
        Accessible.ignored: true
    }
    Rectangle {
        anchors.fill: parent
        radius: button.corner
        color: button.pressed ? Theme.press_veil : button.hovered ? Theme.hover_veil : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120 } }
    }
}
