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
    // Without a width of its own the row takes what its texts want.
    readonly property real name_room: width > 0 ? width - time.implicitWidth - spacing
                                                  - (bot_badge.active ? bot_badge.width + spacing : 0) : Infinity

    Text {
        id: name
        objectName: "MessageAuthorName"
        height: header.height
        width: Math.max(Math.min(implicitWidth, header.name_room), 0)
        elide: Text.ElideRight
        text: header.message ? header.message.author_name : ""
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_14
        color: header.mine ? Theme.accent : (header.message ? header.message.avatar_color : Theme.author_fallback)
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    SlotLoader {
        id: bot_badge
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
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
