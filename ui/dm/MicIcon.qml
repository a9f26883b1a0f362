import QtQuick

// The microphone of the user panel, 16 x 16, in one colour.
Item {
    id: icon
    property color color: Theme.text_muted
    width: 16
    height: 16
    Rectangle { x: 5.5; y: 1; width: 5; height: 8.5; radius: 2.5; color: icon.color }
    Canvas {
        anchors.fill: parent
        property color tint: icon.color
        onTintChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.strokeStyle = tint;
            ctx.lineWidth = 1.4;
            ctx.beginPath();
            // The lower half of the ellipse centred at (8, 7.5) with radii 5 and 5.5.
            const k = 0.5523;
            ctx.moveTo(3, 7.5);
            ctx.bezierCurveTo(3, 7.5 + 5.5 * k, 8 - 5 * k, 13, 8, 13);
            ctx.bezierCurveTo(8 + 5 * k, 13, 13, 7.5 + 5.5 * k, 13, 7.5);
            ctx.stroke();
        }
    }
    Rectangle { x: 7.3; y: 12.6; width: 1.4; height: 2; color: icon.color }
    Rectangle { x: 4.6; y: 14.6; width: 6.8; height: 1.3; color: icon.color }
}
