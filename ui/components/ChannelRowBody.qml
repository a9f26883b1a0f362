import QtQuick

// The small speaker icon of the channel rows.
Item {
    id: icon
    property color color: Theme.text_muted
    width: 15
    height: 14

    Rectangle {
        x: 0
        y: 4
        width: 3.5
        height: 6
        color: icon.color
    }

    Canvas {
        anchors.fill: parent
        property color tint: icon.color
        onTintChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.fillStyle = tint;
            ctx.beginPath();
            ctx.moveTo(3.5, 4); ctx.lineTo(8, 1); ctx.lineTo(8, 13); ctx.lineTo(3.5, 10);
            ctx.closePath();
            ctx.fill();
            ctx.strokeStyle = tint;
            ctx.lineWidth = 1.3;
            ctx.beginPath();
            ctx.moveTo(10, 4.5);
            ctx.quadraticCurveTo(10.852, 5.065, 11.181, 6.032);
            ctx.quadraticCurveTo(11.511, 7.0, 11.181, 7.968);
            ctx.quadraticCurveTo(10.852, 8.935, 10, 9.5);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(10.5, 2);
            ctx.quadraticCurveTo(12.024, 2.622, 12.942, 3.988);
            ctx.quadraticCurveTo(13.860, 5.354, 13.860, 7.0);
            ctx.quadraticCurveTo(13.860, 8.646, 12.942, 10.012);
            ctx.quadraticCurveTo(12.024, 11.378, 10.5, 12);
            ctx.stroke();
        }
    }
}
