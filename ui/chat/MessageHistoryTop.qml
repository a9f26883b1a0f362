import QtQuick
import Quorvane

// Above the oldest message shown: a line while the page before it loads, and "Beginning of the
// conversation" once the list holds the first message. Its height never changes, so its text
// coming and going moves no row.
Item {
    id: top
    required property ConversationArea conversation
    height: 40

    Text {
        objectName: "MessageHistoryTopText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, top.width - 16)
        elide: Text.ElideRight
        text: top.conversation.older_messages_loading ? "Loading older messages…"
              : top.conversation.history_start_shown ? "Beginning of the conversation" : ""
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_12
        color: Theme.text_muted
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
