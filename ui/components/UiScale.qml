pragma Singleton
import QtQuick

// The UI's global scale factor and the lengths derived from it. The main window keeps `scale`
// equal to its ui_scale property; fixed pixel sizes are never multiplied by it.
QtObject {
    property real scale: 1.0
    readonly property real radius_12: 12 * scale
    readonly property real radius_8: 8 * scale
    readonly property real space_4: 4 * scale
    readonly property real space_8: 8 * scale
    readonly property real space_12: 12 * scale
    readonly property real space_16: 16 * scale
    readonly property real space_24: 24 * scale
    readonly property real space_32: 32 * scale
}
