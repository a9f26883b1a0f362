import QtQuick
import Qt5Compat.GraphicalEffects

// A blurred shadow or glow of a rounded rectangle, drawn under the item it belongs to; the
// parent sizes it like that item. `blur` is the blur radius; 0 draws nothing.
Item {
    id: shadow
    property color color: Theme.accent_glow
    property real blur: 8
    property real radius: 8
    property real offset_x: 0
    property real offset_y: 0

    RectangularGlow {
        x: shadow.offset_x
        y: shadow.offset_y
        width: shadow.width
        height: shadow.height
        visible: shadow.blur > 0
        glowRadius: shadow.blur
        spread: 0
        color: shadow.color
        cornerRadius: shadow.radius + shadow.blur
    }
}
