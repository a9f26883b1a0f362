import QtQuick

// A picture that covers its box and is cut to a rounded rectangle. Painted on the CPU: a shader
// mask draws nothing under the software renderer, and an item's clip would cut square corners.
Canvas {
    id: canvas
    property url source: ""
    property real corner: 8
    property url held: ""
    Accessible.role: Accessible.Graphic
    // A picture of the shelf is asked for at the size it is drawn (see Avatar).
    readonly property url sized_source: {
        const url = String(source);
        if (!url.startsWith("image://")) return source;
        return url + (url.indexOf("?") < 0 ? "?" : "&") + "s=" + Math.ceil(Math.max(width, height) * Screen.devicePixelRatio);
    }

    Image {
        id: probe
        visible: false
        source: canvas.sized_source
    }

    function hold() {
        if (held.toString().length > 0) unloadImage(held);
        held = sized_source;
        if (held.toString().length > 0) loadImage(held);
        requestPaint();
    }
    Component.onCompleted: hold()
    onSized_sourceChanged: hold()
    onImageLoaded: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onCornerChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        const iw = probe.implicitWidth;
        const ih = probe.implicitHeight;
        if (!isImageLoaded(held) || iw <= 0 || ih <= 0 || width <= 0 || height <= 0) return;
        // The middle of the picture, scaled until it covers the whole box.
        const s = Math.max(width / iw, height / ih);
        const sw = width / s;
        const sh = height / s;
        ctx.beginPath();
        ctx.roundedRect(0, 0, width, height, corner, corner);
        ctx.clip();
        ctx.drawImage(held, (iw - sw) / 2, (ih - sh) / 2, sw, sh, 0, 0, width, height);
    }
}
