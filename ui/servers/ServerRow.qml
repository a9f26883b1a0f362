import QtQuick

// One server in the rail: its icon or initial as a round 48-pixel avatar in a tile that squares
// off while hovered or selected, with the selection pill on the rail's edge. Give it the server's
// name as `accessible_name`.
ButtonBase {
    id: row
    objectName: "ServerRow"
    property string server_id: ""
    property string icon: ""
    property string initial: "#"
    property bool selected: false

    readonly property bool active: selected || hovered
    readonly property var bezier: [0, 0, 0.58, 1, 1, 1]

    width: 72
    height: 56
    corner: 8
    Accessible.checkable: true
    Accessible.checked: selected

    Item {
        y: 4
        width: 72
        height: 48
        Rectangle {
            objectName: "Pill"
            x: 0
            width: 4
            height: row.selected ? 36 : row.hovered ? 20 : 0
            y: (48 - height) / 2
            radius: 2
            color: Theme.accent_light
            Behavior on height { NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: row.bezier } }
        }
        Rectangle {
            id: tile
            x: 12
            width: 48
            height: 48
            color: Theme.transparent
            radius: row.active ? 8 : 14
            Behavior on radius { NumberAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: row.bezier } }
            clip: true
            Avatar {
                size: 48
                color: Theme.accent
                image: row.icon
                initial: row.initial
            }
        }
        Rectangle {
            objectName: "Outline"
            x: 12
            width: 48
            height: 48
            radius: tile.radius
            border.width: 1
            border.color: row.selected ? Theme.accent_light : row.hovered ? Theme.border_strong : Theme.transparent
            color: row.hovered && !row.selected ? Theme.hover_veil_strong : Theme.transparent
            Behavior on border.color { ColorAnimation { duration: 140 } }
            Behavior on color { ColorAnimation { duration: 140 } }
        }
    }
}
