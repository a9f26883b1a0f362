import QtQuick

// The headphones of the user panel, 16 x 16, in one colour.
Item {
    id: icon
    property color color: Theme.text_muted
    width: 16
    height: 16
    Canvas {
        anchors.fill: parent
        property color tint: icon.color
        onTintChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.strokeStyle = tint;
            ctx.lineWidth = 1.6;
            ctx.beginPath();
            // The upper half of the circle centred at (8, 11) with radius 5.5.
            ctx.arc(8, 11, 5.5, Math.PI, 2 * Math.PI, false);
            ctx.stroke();
        }
    }
    Rectangle { x: 1; y: 9; width: 3.5; height: 6.5; radius: 1.5; color: icon.color }
    Rectangle { x: 11.5; y: 9; width: 3.5; height: 6.5; radius: 1.5; color: icon.color }
}
