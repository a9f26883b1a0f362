import QtQuick

// One amber line while one of the user's messages is being edited; the composer's own
// "Cancel" leaves the edit.
Text {
    text: "\u258C editing message"
    color: Theme.warning
    font.family: Theme.font_medium
    font.pixelSize: Theme.font_fixed_11
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
