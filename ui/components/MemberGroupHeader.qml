import QtQuick

// The caption of a group of the member list ("ONLINE — 3").
Item {
    id: header
    property string text: ""
    property color color: "#9C94AD"
    height: 28

    Text {
        x: 12 * UiScale.scale
        y: (28 - height) * 0.5
        width: implicitWidth
        height: implicitHeight
        text: header.text
        textFormat: Text.PlainText
        font.family: "Roboto Medium"
        font.pixelSize: 10 * UiScale.scale
        font.letterSpacing: 1.0
        verticalAlignment: Text.AlignVCenter
        color: header.color
    }
}
