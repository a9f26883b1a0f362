import QtQuick

// One reaction of a message: the emoji and how many chose it, in the accent colour when the user
// is one of them. A click, Enter or Space toggles the user's own reaction.
ButtonBase {
    id: chip
    property bool mine: false

    width: caption.implicitWidth + 16
    height: 22
    corner: UiScale.radius_8
    Accessible.checkable: true
    Accessible.checked: mine

    Rectangle {
        anchors.fill: parent
        radius: chip.corner
        color: chip.mine ? (chip.hovered ? Theme.accent_tint_hover : Theme.accent_tint) : (chip.hovered ? Theme.hover : Theme.sunken)
        border.width: 1
        border.color: chip.mine ? Theme.accent : (chip.hovered ? Theme.border_strong : Theme.border)
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }
    Text {
        id: caption
        width: implicitWidth
        height: implicitHeight
        x: (chip.width - width) / 2
        y: (22 - height) / 2
        text: chip.label
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_fixed_13
        color: Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
