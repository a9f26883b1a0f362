import QtQuick

// What an open conversation without messages shows in the middle of the message area: three
// lines stacked 6 apart, each as wide as the widest and centred in it.
Column {
    id: stack
    // The widest line's own width; a line bound to the column's width alone would read 0 and
    // the column would stack nothing.
    readonly property real line_width: Math.max(emoji.implicitWidth, title.implicitWidth, hint.implicitWidth)
    width: line_width
    spacing: 6
    Text {
        id: emoji
        objectName: "NoMessagesEmoji"
        width: stack.line_width
        text: "💬"
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_fixed_26
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: title
        objectName: "NoMessagesTitle"
        width: stack.line_width
        text: "No messages yet"
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_14
        color: Theme.text
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: hint
        objectName: "NoMessagesHint"
        width: stack.line_width
        text: "Say hi and break the ice."
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_12
        color: Theme.text_muted
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
