import QtQuick

// One amber line while one of the user's messages is being edited; the composer's own
// "Cancel" leaves the edit.
Text {
    text: "\u258C editing message"
    color: "#F0B232"
    font.family: "Roboto Medium"
    font.pixelSize: 11
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
