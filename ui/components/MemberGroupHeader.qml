import QtQuick

// The caption of a group of the member list ("ONLINE — 3").
Item {
    id: header
    property string text: ""
    property color color: Theme.text_muted
    height: 28

    Text {
        x: 12 * UiScale.scale
        y: (28 - height) * 0.5
        width: implicitWidth
        height: implicitHeight
        text: header.text
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        font.letterSpacing: 1.0
        verticalAlignment: Text.AlignVCenter
        color: header.color
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
