import QtQuick

// The message this one answers: author and text, muted, in a dark box with a violet edge.
Rectangle {
    id: quote
    property string text: ""

    height: label.implicitHeight + 6
    radius: 4 * UiScale.scale
    color: "#141019"

    Rectangle {
        width: 3
        height: quote.height
        radius: 2
        color: "#7C4DE8"
    }
    Text {
        id: label
        x: 10
        y: 3
        width: Math.max(quote.width - 16, 0)
        text: quote.text
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: "#9C94AD"
        wrapMode: Text.WordWrap
        clip: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
