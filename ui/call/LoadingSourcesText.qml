import QtQuick

// The picker's line while it has no source to offer: the first listing has not come back, or
// found nothing to share.
Text {
    objectName: "LoadingSourcesText"
    text: "Loading sources\u2026"
    font.family: Theme.font_regular
    font.pixelSize: Theme.font_fixed_12
    color: Theme.text_muted
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
