import QtQuick

// A 30-pixel square icon button at the right end of the conversation header.
Rectangle {
    id: button
    property real icon_size: 16
    // A filled outline in a 24 x 24 view box, as SVG path text.
    property string icon_path: ""
    signal clicked()

    readonly property color icon_color: area.containsMouse ? Theme.text : Theme.text_muted

    width: 30
    height: 30
    radius: Theme.radius_4
    color: area.containsMouse ? Theme.hover : Theme.transparent
    Behavior on color { ColorAnimation { duration: 120 } }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
        Accessible.ignored: true
    }

    Canvas {
        x: (30 - width) / 2
        y: (30 - height) / 2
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
