import QtQuick

// One message: the author's avatar (or, inside a run of one author's messages, the time shown
// under the pointer) and a column of the message's parts, each present only when it has
// something to show.
Item {
    id: message_row
    property Item row: null

    readonly property var message: row ? row.message : null
    readonly property bool grouped: message ? !!message.grouped : false
    readonly property bool highlighted: row ? row.highlighted : false
    readonly property bool has_attachment: message ? !!message.has_attachment : false
    readonly property bool voice_note: message ? !!message.voice_note : false
    readonly property string attachment_image: message && message.attachment_image ? message.attachment_image : ""
    readonly property var reactions: message ? message.reactions : null
    readonly property int top_inset: grouped ? 2 : 10

    height: top_inset + column.height + 2

    SlotLoader {
        objectName: "MessageAvatar"
        active: !message_row.grouped
        x: 16
        y: message_row.top_inset
        sourceComponent: Avatar {
            color: message_row.message ? message_row.message.avatar_color : Theme.author_fallback
            initial: message_row.message ? message_row.message.author_initial : ""
            image: message_row.message ? message_row.message.avatar : ""
        }
    }
    SlotLoader {
        objectName: "MessageCompactTime"
        active: message_row.grouped
        x: 16
        y: message_row.top_inset
        sourceComponent: Item {
            width: 36
            height: 16
            opacity: message_row.highlighted ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
            Text {
                anchors.fill: parent
                text: message_row.message ? message_row.message.time : ""
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_10
                color: Theme.text_muted
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Column {
        id: column
        objectName: "MessageContentColumn"
        x: 64
        y: message_row.top_inset
        // A voice note holds the column, and the author line with it, to the note's width.
        width: Math.max(Math.min(message_row.width - 80, message_row.has_attachment && message_row.voice_note ? 220 : Infinity), 0)
        spacing: 2

        SlotLoader {
            objectName: "MessageAuthorHeader"
            active: !message_row.grouped
            width: column.width
            sourceComponent: MessageAuthorHeader { message: message_row.message; width: column.width }
        }
        SlotLoader {
            objectName: "MessagePingedLine"
            active: message_row.message ? message_row.message.ping.length > 0 : false
            width: column.width
            sourceComponent: Text {
                width: column.width
                text: message_row.message ? message_row.message.ping : ""
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_10
                color: Theme.warning
                clip: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        SlotLoader {
            objectName: "MessageReplyQuote"
            active: message_row.message ? message_row.message.reply_line.length > 0 : false
            width: column.width
            sourceComponent: MessageReplyQuote {
                width: column.width
                text: message_row.message ? message_row.message.reply_line : ""
            }
        }
        SlotLoader {
            objectName: "MessageBodyPart"
            active: message_row.message ? message_row.message.body.length > 0 : false
            width: column.width
            sourceComponent: MessageBodyPart {
                width: column.width
                text: message_row.message ? message_row.message.body : ""
                deleted: message_row.message ? !!message_row.message.deleted : false
            }
        }
        SlotLoader {
            objectName: "VoiceMessageBubble"
            active: message_row.has_attachment && message_row.voice_note
            sourceComponent: VoiceMessageBubble {
                onClicked: {
                    const r = message_row.row;
                    if (r && r.message) r.voice_note_clicked(r.message.attachment_url);
                }
            }
        }
        SlotLoader {
            objectName: "ImageAttachmentPreview"
            active: message_row.has_attachment && !message_row.voice_note && message_row.attachment_image.length > 0
            sourceComponent: ImageAttachmentPreview {
                source: message_row.attachment_image
                onClicked: {
                    const r = message_row.row;
                    if (r && r.message) r.image_clicked(r.message.attachment_url);
                }
            }
        }
        SlotLoader {
            objectName: "ImageLoadingText"
            active: message_row.has_attachment && !message_row.voice_note && message_row.attachment_image.length === 0
            width: column.width
            sourceComponent: Text {
                width: column.width
                text: message_row.message && message_row.message.image_loading ? "[loading image...]" : "[image unavailable]"
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_12
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        SlotLoader {
            objectName: "MessageReactionsPart"
            active: message_row.reactions ? message_row.reactions.length > 0 : false
            width: column.width
            sourceComponent: MessageReactionsPart {
                model: message_row.reactions
                onClicked: (emoji) => {
                    const r = message_row.row;
                    if (r && r.message) r.reaction_clicked(r.message.id, emoji);
                }
            }
        }
    }
}
