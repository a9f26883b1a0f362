import QtQuick

// The first line of a run of one author's messages: the name (violet for the user's own), a
// "BOT" badge for bots, and the time.
Row {
    id: header
    // Script values, so that the texts and their accessible names read them without a copy each.
    property var author_name: ""
    property var time_text: ""
    property bool mine: false
    property bool bot: false
    //! The author's colour, for another's name.
    property color author_color: Theme.author_fallback

    spacing: 6
    height: Math.max(name.implicitHeight, time.implicitHeight)
    // Without a width of its own the row takes what its texts want.
    readonly property real name_room: width > 0 ? width - time.implicitWidth - spacing
                                                  - (bot_badge.part_shown ? bot_badge.width + spacing : 0) : Infinity

    Text {
        id: name
        objectName: "MessageAuthorName"
        height: header.height
        width: Math.max(Math.min(implicitWidth, header.name_room), 0)
        elide: Text.ElideRight
        text: header.author_name
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_14
        color: header.mine ? Theme.accent : header.author_color
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: header.author_name
    }
    KeptSlot {
        id: bot_badge
        objectName: "MessageBotBadge"
        part_shown: header.bot
        sourceComponent: BotBadge {
            Accessible.role: Accessible.StaticText
            Accessible.name: "BOT"
        }
    }
    Text {
        id: time
        objectName: "MessageTime"
        height: header.height
        text: header.time_text
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: header.time_text
    }
}
