import QtQuick

// The round picture of a user or a server: the photo when one is loaded, else the initial on a
// coloured disc; optionally a presence dot. Everything is cut to the circle.
Item {
    id: avatar
    property real size: 36
    property color color: Theme.accent
    //! A script value, read by the text and its accessible name without a copy each.
    property var initial: "?"
    //! The picture's address (a string or a url). Held as a script value: a list row handing in
    //! another user's address converts nothing on the way to the picture.
    property var image: ""
    property bool show_status: false
    property bool online: false
    property bool idle: false
    property bool dnd: false

    // A picture of the shelf is asked for at the size it is drawn (the "s=" hint: a Canvas has no
    // sourceSize), so a large photo is not kept whole for a 32-pixel disc. The hint is made again
    // only when the pixel size changes (the screen's attached object notifies whenever a kept part
    // leaves and rejoins the window), the address once per picture: every text made here is one
    // more for the script engine's collector, and a scrolled list changes pictures often.
    readonly property int pixel_size: Math.ceil(size * Screen.devicePixelRatio)
    readonly property var size_hints: ({first: "?s=" + pixel_size, next: "&s=" + pixel_size})
    readonly property var sized_image: {
        const url = image ? String(image) : "";
        if (!url.startsWith("image://")) return url;
        return url + (url.indexOf("?") < 0 ? size_hints.first : size_hints.next);
    }
    // Read once: each read of a type's value from script makes a wrapper for the type.
    readonly property int ready_status: Image.Ready

    // A photo counts once it has loaded with a width; until then the initial shows.
    readonly property bool has_photo: probe.status === ready_status && probe.implicitWidth > 0
    readonly property int border_width: has_photo ? 0 : 1

    width: size
    height: size

    Image {
        id: probe
        visible: false
        source: avatar.sized_image
        asynchronous: true
    }

    Rectangle {
        id: disc
        anchors.fill: parent
        radius: avatar.size * 0.5
        color: avatar.has_photo ? Theme.transparent : avatar.color
        border.color: Theme.divider
        border.width: avatar.border_width
        clip: true

        Loader {
            objectName: "AvatarPhoto"
            active: avatar.has_photo
            visible: active
            anchors.fill: parent
            // Painted on the CPU, cut to the circle with antialiased edges: a shader mask draws
            // nothing under the software renderer, and clipping to the disc would cut a square.
            sourceComponent: Canvas {
                readonly property var source: avatar.sized_image
                property var held: ""
                Accessible.role: Accessible.Graphic

                function hold() {
                    if (source === held) return;
                    if (held.length > 0) unloadImage(held);
                    held = source;
                    if (held.length > 0) loadImage(held);
                    requestPaint();
                }
                Component.onCompleted: hold()
                onSourceChanged: hold()
                onImageLoaded: requestPaint()
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    const iw = probe.implicitWidth;
                    const ih = probe.implicitHeight;
                    if (!isImageLoaded(held) || iw <= 0 || ih <= 0 || width <= 0 || height <= 0) return;
                    // The centre of the photo, scaled to cover the whole square.
                    const s = Math.max(width / iw, height / ih);
                    const sw = width / s;
                    const sh = height / s;
                    ctx.beginPath();
                    ctx.ellipse(0, 0, width, height);
                    ctx.clip();
                    ctx.drawImage(held, (iw - sw) / 2, (ih - sh) / 2, sw, sh, 0, 0, width, height);
                }
            }
        }

        Loader {
            objectName: "AvatarInitials"
            active: !avatar.has_photo
            visible: active
            anchors.fill: parent
            sourceComponent: Item {
                Text {
                    text: avatar.initial
                    textFormat: Text.PlainText
                    color: Theme.text_on_accent
                    font.pixelSize: Math.floor(avatar.size * 0.4)
                    width: implicitWidth
                    height: implicitHeight
                    x: (avatar.size - width) * 0.5
                    y: (avatar.size - height) * 0.5
                    Accessible.role: Accessible.StaticText
                    Accessible.name: avatar.initial
                }
            }
        }

        Loader {
            objectName: "AvatarStatusDot"
            active: avatar.show_status
            visible: active
            x: avatar.size - 10
            y: avatar.size - 10
            width: 10
            height: 10
            sourceComponent: Rectangle {
                radius: 5
                border.width: 2
                border.color: Theme.avatar_ring
                color: avatar.dnd ? Theme.presence_dnd : avatar.idle ? Theme.presence_idle : avatar.online ? Theme.presence_online : Theme.presence_offline
            }
        }
    }
}
