import QtQuick

// A blurred shadow or glow of a rounded rectangle, drawn under the item it belongs to; the
// parent sizes it like that item. Canvas blur keeps it free of an extra effects module.
Item {
    id: shadow
    property color color: "#3D8B5CF6"
    property real blur: 8
    property real radius: 8
    property real offset_x: 0
    property real offset_y: 0

    Canvas {
        id: canvas
        readonly property real margin: Math.ceil(shadow.blur * 2) + 2
        x: shadow.offset_x - margin
        y: shadow.offset_y - margin
        width: shadow.width + 2 * margin
        height: shadow.height + 2 * margin
        visible: shadow.blur > 0
        property var look: [shadow.color, shadow.blur, shadow.radius, shadow.width, shadow.height]
        onLookChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            if (shadow.blur <= 0)
                return;
            // The shape is drawn far outside the canvas and only its shadow is moved in, so
            // nothing but the blur shows.
            const away = width + 100;
            ctx.shadowColor = shadow.color;
            ctx.shadowBlur = shadow.blur;
            ctx.shadowOffsetX = away;
            ctx.fillStyle = "#000000";
            ctx.beginPath();
            ctx.roundedRect(margin - away, margin, shadow.width, shadow.height, shadow.radius, shadow.radius);
            ctx.fill();
        }
    }
}
