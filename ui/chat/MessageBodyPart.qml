import QtQuick

// The text of a message, always as plain text (a body is never read as markup), red once deleted.
// A word wider than the row (a link, an address) breaks anywhere rather than run past the edge.
Text {
    //! The text, as a script value: shown and read to assistive technology without another copy.
    property var body: ""
    property bool deleted: false
    text: body
    textFormat: Text.PlainText
    font.pixelSize: Theme.font_14
    color: deleted ? Theme.danger : Theme.text
    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    clip: true
    Accessible.role: Accessible.StaticText
    Accessible.name: body
}
