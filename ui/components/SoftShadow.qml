import QtQuick

// A blurred shadow or glow of a rounded rectangle, drawn under the item it belongs to; the
// parent sizes it like that item. `blur` is the blur radius; 0 draws nothing. The blur is a
// shader effect, which the software renderer does not draw: there neither it nor its module is
// loaded.
Item {
    id: shadow
    property color color: Theme.accent_glow
    property real blur: 8
    property real radius: 8
    property real offset_x: 0
    property real offset_y: 0
    //! Whether the renderer draws the blur at all: an animation of it runs only then.
    readonly property bool drawn: GraphicsInfo.api !== GraphicsInfo.Software

    Loader {
        x: shadow.offset_x
        y: shadow.offset_y
        width: shadow.width
        height: shadow.height
        active: shadow.drawn
        Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/SoftShadowGlow.qml", {shadow: shadow})
    }
}
