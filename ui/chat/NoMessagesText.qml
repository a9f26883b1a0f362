import QtQuick

// What an open conversation without messages shows in the middle of the message area.
Column {
    spacing: 6
    Text {
        width: parent.width
        text: "💬"
        textFormat: Text.PlainText
        font.pixelSize: 26
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        width: parent.width
        text: "No messages yet"
        textFormat: Text.PlainText
        font.family: "Roboto Medium"
        font.pixelSize: 14 * UiScale.scale
        color: "#E3DEEE"
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        width: parent.width
        text: "Say hi and break the ice."
        textFormat: Text.PlainText
        font.pixelSize: 12 * UiScale.scale
        color: "#9C94AD"
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
