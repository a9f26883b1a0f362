import QtQuick

// Starts a voice note ("🎤") and, while one is recorded, stops it ("■", red).
CircleButton {
    property bool recording: false
    glyph: recording ? "\u25A0" : "\uD83C\uDFA4"
    glyph_size: Theme.font_fixed_13
    alert: recording
    animate_border: false
    accessible_name: recording ? "Stop the voice note" : "Record a voice note"
}
