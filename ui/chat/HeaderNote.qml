import QtQuick

// One short line of the conversation header row: as wide as its text up to `max_width`, cut short
// with an ellipsis beyond, 30 high, centred in the row's band. `size` is in pixels; a caller that
// follows the UI scale multiplies it itself.
Text {
    property real size: Theme.font_fixed_11
    property real max_width: Infinity
    height: 30
    width: Math.min(implicitWidth, max_width)
    elide: Text.ElideRight
    textFormat: Text.PlainText
    font.pixelSize: size
    color: Theme.text_muted
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
