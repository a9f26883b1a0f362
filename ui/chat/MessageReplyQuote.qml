import QtQuick

// The message this one answers: author and text, muted, in a dark box with a violet edge.
Rectangle {
    id: quote
    //! A script value, read by the label and its accessible name without a copy each.
    property var text: ""

    height: label.implicitHeight + 6
    radius: Theme.radius_4
    color: Theme.sunken

    Rectangle {
        width: 3
        height: quote.height
        radius: 2
        color: Theme.accent_strong
    }
    Text {
        id: label
        objectName: "ReplyQuoteText"
        x: 10
        y: 3
        width: Math.max(quote.width - 16, 0)
        text: quote.text
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_fixed_11
        color: Theme.text_muted
        // A word wider than the box (a quoted link) breaks anywhere rather than be cut off.
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        clip: true
        Accessible.role: Accessible.StaticText
        Accessible.name: quote.text
    }
}
