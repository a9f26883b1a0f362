import QtQuick

// The text of a message, always as plain text (a body is never read as markup), red once deleted.
// A word wider than the row (a link, an address) breaks anywhere rather than run past the edge.
Text {
    property bool deleted: false
    textFormat: Text.PlainText
    font.pixelSize: Theme.font_14
    color: deleted ? Theme.danger : Theme.text
    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    clip: true
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
