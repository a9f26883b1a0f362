import QtQuick

// The framed text button of the conversation header and the composer's strips ("Call", "Mute",
// "Cancel", "Remove"): as wide as its label plus 20 and 30 high, its fill following the pointer.
// `active` gives it the accent look of a switched-on or main action; the accent border stays.
ButtonBase {
    id: button
    property bool active: false

    implicitWidth: caption.implicitWidth + 20
    implicitHeight: 30
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        objectName: "FrameButtonFace"
        anchors.fill: parent
        radius: button.corner
        border.width: 1
        color: button.pressed ? (button.active ? Theme.button_accent_pressed : Theme.control_pressed)
             : button.hovered ? (button.active ? Theme.button_accent_hover : Theme.hover)
                              : (button.active ? Theme.button_accent : Theme.control)
        border.color: button.active ? Theme.accent : button.hovered ? Theme.border_strong : Theme.border
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }
    Text {
        id: caption
        objectName: "FrameButtonLabel"
        // Centred on the frame; a label taller than 30 reaches above and below it.
        x: (button.width - width) / 2
        y: (30 - height) / 2
        width: implicitWidth
        height: implicitHeight
        text: button.label
        textFormat: Text.PlainText
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_12
        color: button.active ? Theme.text_on_accent : Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
