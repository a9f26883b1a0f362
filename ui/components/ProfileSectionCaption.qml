import QtQuick

// A caption above a group of inputs or a section; the parent gives it in capitals.
Text {
    textFormat: Text.PlainText
    font.family: Theme.font_medium
    font.pixelSize: Theme.font_10
    font.letterSpacing: 1.0
    color: Theme.text_muted
    horizontalAlignment: Text.AlignLeft
    verticalAlignment: Text.AlignTop
    wrapMode: Text.NoWrap
    clip: true
}
