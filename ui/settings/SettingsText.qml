import QtQuick

// A plain line or paragraph of a settings page, read out as it is shown. It wraps unless told
// otherwise; the sizes the pages use are fixed pixels.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    font.family: Theme.font_regular
    font.pixelSize: Theme.font_fixed_12
    color: Theme.text_muted
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
