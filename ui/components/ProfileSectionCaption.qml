import QtQuick

// A caption above a group of inputs or a section; the parent gives it in capitals.
Text {
    textFormat: Text.PlainText
    font.family: "Roboto Medium"
    font.pixelSize: 10 * UiScale.scale
    font.letterSpacing: 1.0
    color: "#9C94AD"
    horizontalAlignment: Text.AlignLeft
    verticalAlignment: Text.AlignTop
    wrapMode: Text.NoWrap
    clip: true
}
