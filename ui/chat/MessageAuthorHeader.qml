import QtQuick

// The first line of a run of one author's messages: the name (violet for the user's own), a
// "BOT" badge for bots, and the time.
Row {
    id: header
    property var message: null
    readonly property bool mine: message ? !!message.mine : false
    readonly property bool bot: message ? !!message.author_is_bot : false

    spacing: 6
    height: Math.max(name.implicitHeight, time.implicitHeight)

    Text {
        id: name
        objectName: "MessageAuthorName"
        height: header.height
        text: header.message ? header.message.author_name : ""
        textFormat: Text.PlainText
        font.family: "Roboto Medium"
        font.pixelSize: 14 * UiScale.scale
        color: header.mine ? "#8B5CF6" : (header.message ? header.message.avatar_color : "#4DB884")
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    SlotLoader {
        objectName: "MessageBotBadge"
        active: header.bot
        sourceComponent: BotBadge {
            Accessible.role: Accessible.StaticText
            Accessible.name: "BOT"
        }
    }
    Text {
        id: time
        objectName: "MessageTime"
        height: header.height
        text: header.message ? header.message.time : ""
        textFormat: Text.PlainText
        font.family: "Roboto Medium"
        font.pixelSize: 10 * UiScale.scale
        color: "#9C94AD"
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
