import QtQuick
import QtQuick.Layouts

// A muted line of explanation on a settings page, wrapped to the page.
Text {
    property real size: Theme.font_fixed_12
    Layout.fillWidth: true
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    font.family: Theme.font_regular
    font.pixelSize: size
    color: Theme.text_muted
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
