import QtQuick

// The small pill of the friends screens' rows ("Add", "Profile", "Accept", "Block", "Unblock"):
// as wide as its label plus 16 and 26 high, in fixed pixels; only the corners follow the UI
// scale. Its fill and label colour are the row's; the border lightens and a faint veil lies over
// it under the pointer, a dark shade while pressed. Not enabled: half transparent and inert.
ButtonBase {
    id: button
    property color fill: Theme.panel
    property color label_color: Theme.text

    implicitWidth: caption.implicitWidth + 16
    implicitHeight: 26
    width: implicitWidth
    height: implicitHeight
    opacity: enabled ? 1.0 : 0.5

    Rectangle {
        objectName: "SmallActionButtonFace"
        anchors.fill: parent
        radius: button.corner
        color: button.fill
        border.width: 1
        border.color: button.hovered ? Theme.border_strong : Theme.border
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }
    Text {
        id: caption
        objectName: "SmallActionButtonLabel"
        x: (button.width - width) / 2
        y: (26 - height) / 2
        width: implicitWidth
        height: implicitHeight
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_fixed_11
        color: button.label_color
        Accessible.ignored: true
    }
    Rectangle {
        anchors.fill: parent
        radius: button.corner
        color: button.pressed ? Theme.press_veil : button.hovered ? Theme.hover_veil : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120 } }
    }
}
