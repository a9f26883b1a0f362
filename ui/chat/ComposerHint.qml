import QtQuick

// The placeholder over the empty composer input; clicks go through to the input.
Text {
    height: 44
    color: Theme.text_muted
    textFormat: Text.PlainText
    font.pixelSize: Theme.font_14
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
