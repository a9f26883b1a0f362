import QtQuick

// The text of a message, always as plain text (a body is never read as markup), red once deleted.
Text {
    property bool deleted: false
    textFormat: Text.PlainText
    font.pixelSize: 14 * UiScale.scale
    color: deleted ? "#DA373C" : "#E3DEEE"
    wrapMode: Text.WordWrap
    clip: true
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
