import QtQuick
import Qt5Compat.GraphicalEffects

// The blur of a SoftShadow, loaded by address where the renderer draws shader effects.
RectangularGlow {
    required property SoftShadow shadow

    visible: shadow.blur > 0
    glowRadius: shadow.blur
    spread: 0
    color: shadow.color
    cornerRadius: shadow.radius + shadow.blur
}
