import QtQuick

// The red stroke over a muted microphone or deafened headphones button.
Canvas {
    width: 32
    height: 32
    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.strokeStyle = Theme.alert;
        ctx.lineWidth = 2;
        ctx.beginPath();
        ctx.moveTo(5, 27);
        ctx.lineTo(27, 5);
        ctx.stroke();
    }
}
