import QtQuick

// A square button that shows only an icon, muted until the pointer is over it and red while
// `alert` (a muted microphone): either an outline in a 24 x 24 view box given as SVG path text
// (`icon_path`, drawn `icon_size` wide) or a part of its own (`icon`, which takes `color`).
// `strikeable` lays a red stroke over it while alert. Give it an `accessible_name`.
ButtonBase {
    id: button
    property real size: 30
    property real icon_size: 16
    property string icon_path: ""
    property Component icon: null
    property bool alert: false
    property bool strikeable: false
    readonly property color icon_color: alert ? Theme.alert : hovered ? Theme.text : Theme.text_muted

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: button.corner
        color: button.hovered ? Theme.hover : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Loader {
        active: button.icon_path !== ""
        x: (button.size - button.icon_size) / 2
        y: (button.size - button.icon_size) / 2
        sourceComponent: Canvas {
            width: button.icon_size
            height: button.icon_size
            property color tint: button.icon_color
            Behavior on tint { ColorAnimation { duration: 120 } }
            onTintChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                ctx.scale(width / 24, height / 24);
                ctx.fillStyle = tint;
                ctx.path = button.icon_path;
                ctx.fill();
            }
        }
    }
    Loader {
        id: icon_loader
        x: (button.size - width) / 2
        y: (button.size - height) / 2
        sourceComponent: button.icon
    }
    Binding {
        target: icon_loader.item
        property: "color"
        value: button.icon_color
        when: icon_loader.item !== null
    }
    Loader {
        objectName: "StrikeMark"
        active: button.strikeable && button.alert
        visible: active
        z: 1
        sourceComponent: StrikeMark {}
    }
}
