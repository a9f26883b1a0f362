import QtQuick

// One fixed button of the server rail: a selection pill on the rail's edge, a 48-pixel tile that
// answers hover and press, a picture or the "+" glyph, and an optional count badge. Its
// `accessible_name` is what the rail's hover label says.
ButtonBase {
    id: button
    property bool selected: false
    property int badge_count: 0
    property bool has_badge: false
    // The add-server button fills its tile with the accent while active and shows a glyph.
    property bool accent_style: false
    property url image: ""
    property real image_size: 28
    property string glyph: ""

    readonly property bool active: selected || hovered
    readonly property real pill_height: selected ? 36 : hovered ? 20 : 0
    readonly property var bezier: [0, 0, 0.58, 1, 1, 1]

    width: 72
    height: 48
    corner: 8
    Accessible.checkable: true
    Accessible.checked: selected

    Rectangle {
        objectName: "Pill"
        x: 0
        width: 4
        height: button.pill_height
        y: (button.height - height) / 2
        radius: 2
        color: Theme.accent_light
        Behavior on height { NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: button.bezier } }
    }

    Rectangle {
        id: tile
        objectName: "Tile"
        x: 12
        y: 0
        width: 48
        height: 48
        border.width: 1
        radius: button.active ? 8 : 14
        color: button.accent_style
               ? (button.active ? Theme.button_accent_hover : button.pressed ? Theme.control_pressed : Theme.control)
               : (button.pressed ? Theme.control_pressed : button.hovered ? Theme.hover : Theme.control)
        border.color: button.selected ? Theme.accent : button.hovered ? Theme.border_strong : Theme.border
        Behavior on color { ColorAnimation { duration: 140 } }
        Behavior on border.color { ColorAnimation { duration: 140 } }
        Behavior on radius { NumberAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: button.bezier } }
        clip: true

        Image {
            visible: button.glyph.length === 0
            width: button.image_size
            height: button.image_size
            x: (48 - width) / 2
            y: (48 - height) / 2
            source: button.image
            sourceSize.width: button.image_size * 2
            sourceSize.height: button.image_size * 2
            fillMode: Image.PreserveAspectFit
            smooth: true
            Accessible.ignored: true
        }
        Text {
            visible: button.glyph.length > 0
            x: (48 - width) / 2
            y: (48 - height) / 2
            text: button.glyph
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_fixed_26
            color: button.active ? Theme.text_on_accent : Theme.accent
            Behavior on color { ColorAnimation { duration: 140 } }
            Accessible.ignored: true
        }
    }

    Loader {
        objectName: "CountBadge"
        active: button.has_badge && button.badge_count > 0
        visible: active
        x: 64 - width
        y: 36
        sourceComponent: CountBadge {
            text: button.badge_count > 9 ? "9+" : String(button.badge_count)
        }
    }
}
