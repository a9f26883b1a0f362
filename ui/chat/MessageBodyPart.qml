import QtQuick

// The text of a message, always as plain text (a body is never read as markup), red once deleted.
Text {
    property bool deleted: false
    textFormat: Text.PlainText
    font.pixelSize: Theme.font_14
    color: deleted ? Theme.danger : Theme.text
    wrapMode: Text.WordWrap
    clip: true
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
