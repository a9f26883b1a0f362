import QtQuick

// The placeholder over the empty composer input; clicks go through to the input.
Text {
    height: 44
    color: "#9C94AD"
    textFormat: Text.PlainText
    font.pixelSize: 14 * UiScale.scale
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
