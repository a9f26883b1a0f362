import QtQuick

// One chip of the create-channel dialog's category line (the "None" choice uses it too). It
// changes nothing when clicked: it raises `picked`, and the chosen look comes back through
// `selected` once the state has taken the choice. Enter or Space picks it as a click does.
ButtonBase {
    id: chip
    property string name: ""
    property bool selected: false
    signal picked()

    width: caption.implicitWidth + 16
    height: 26
    implicitWidth: width
    implicitHeight: 26
    label: name
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: selected
    onClicked: chip.picked()

    Rectangle {
        objectName: "ChipBody"
        anchors.fill: parent
        radius: Theme.radius_4
        color: chip.selected ? Theme.accent_tint : Theme.chip
        border.width: 1
        border.color: chip.hovered ? Theme.border_strong : Theme.border
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }

        Text {
            id: caption
            objectName: "ChipLabel"
            x: (chip.width - width) / 2
            y: (26 - height) / 2
            text: chip.name
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_fixed_11
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }

        Rectangle {
            objectName: "ChipOverlay"
            anchors.fill: parent
            radius: Theme.radius_4
            color: chip.pressed ? Theme.press_veil : (chip.hovered ? Theme.hover_veil : Theme.transparent)
            Behavior on color { ColorAnimation { duration: 120 } }
        }
    }
}
