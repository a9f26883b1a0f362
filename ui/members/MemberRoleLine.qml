import QtQuick

// A member's server roles in one line of small chips: a dot in the role's colour and its name.
// The line never wraps and never shortens a name.
Row {
    id: line
    property var roles: []
    spacing: 4

    Repeater {
        model: line.roles
        delegate: Rectangle {
            objectName: "MemberRoleChip"
            required property var modelData
            width: chip_name.implicitWidth + 18
            height: 16
            radius: Theme.radius_4
            color: Theme.sunken
            border.width: 1
            border.color: Theme.border

            Rectangle {
                objectName: "MemberRoleDot"
                x: 5
                y: 5
                width: 6
                height: 6
                radius: 3
                color: modelData.color
            }
            Text {
                id: chip_name
                x: 14
                width: implicitWidth
                height: implicitHeight
                y: (16 - height) / 2
                text: modelData.name
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_fixed_9
                color: Theme.text_muted
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
        }
    }
}
