import QtQuick

// The muted caption over a list of the friends screens ("Search results", "Blocked", "Incoming").
Text {
    textFormat: Text.PlainText
    font.family: Theme.font_medium
    font.pixelSize: Theme.font_10
    color: Theme.text_muted
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
