import QtQuick

// One chip of the create-channel dialog's category line (the "None" choice uses it too). It
// changes nothing when clicked: it raises `picked`, and the chosen look comes back through
// `selected` once the state has taken the choice.
Item {
    id: chip
    property string name: ""
    property bool selected: false
    signal picked()

    width: label.implicitWidth + 16
    height: 26
    implicitWidth: width
    implicitHeight: 26

    Rectangle {
        objectName: "ChipBody"
        anchors.fill: parent
        radius: Theme.radius_4
        color: chip.selected ? Theme.accent_tint : Theme.chip
        border.width: 1
        border.color: area.containsMouse ? Theme.border_strong : Theme.border
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.picked()
        }

        Text {
            id: label
            objectName: "ChipLabel"
            x: (chip.width - width) / 2
            y: (26 - height) / 2
            text: chip.name
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_fixed_11
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Rectangle {
            objectName: "ChipOverlay"
            anchors.fill: parent
            radius: Theme.radius_4
            color: area.pressed ? Theme.press_veil : (area.containsMouse ? Theme.hover_veil : Theme.transparent)
            Behavior on color { ColorAnimation { duration: 120 } }
        }
    }
}
