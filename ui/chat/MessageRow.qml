import QtQuick

// One message: the author's avatar (or, inside a run of one author's messages, the time shown
// under the pointer) and a column of the message's parts, each present only when it has
// something to show.
//
// The parts are kept once made and taken out while their rule does not hold (KeptSlot); a hidden
// part is handed empty values, or keeps its last ones where showing them again would cost a new
// picture or text layout (the author's fields, the reaction chips), so it does no work while it
// is hidden.
Item {
    id: message_row
    //! The list row (MessageListRow), whose typed fields the parts read.
    property Item row: null

    // Nothing of a day separator's row shows here.
    readonly property bool shown: row ? !row.is_system : false
    readonly property bool grouped: shown && row.grouped
    readonly property bool highlighted: row ? row.highlighted : false
    readonly property bool has_attachment: shown && row.has_attachment
    readonly property bool voice_note: has_attachment && row.voice_note
    readonly property bool has_image: has_attachment && !row.voice_note
    readonly property int top_inset: grouped ? 2 : 10

    height: top_inset + column.height + 2

    KeptSlot {
        id: avatar_slot
        objectName: "MessageAvatar"
        part_shown: message_row.shown && !message_row.grouped
        x: 16
        y: message_row.top_inset
        // The row's author fields stay as they were while its messages are grouped: hidden, the
        // avatar loads and paints nothing.
        sourceComponent: Avatar {
            color: message_row.row.avatar_color
            initial: message_row.row.author_initial
            image: message_row.row.avatar
        }
    }
    KeptSlot {
        id: time_slot
        objectName: "MessageCompactTime"
        part_shown: message_row.grouped
        x: 16
        y: message_row.top_inset
        sourceComponent: Item {
            width: 36
            height: 16
            opacity: message_row.highlighted ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
            Text {
                anchors.fill: parent
                readonly property var shown_text: time_slot.part_shown ? message_row.row.time : ""
                text: shown_text
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_10
                color: Theme.text_muted
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: shown_text
            }
        }
    }

    Column {
        id: column
        objectName: "MessageContentColumn"
        x: 64
        y: message_row.top_inset
        // A voice note holds the column, and the author line with it, to the note's width.
        width: Math.max(Math.min(message_row.width - 80, message_row.voice_note ? 220 : Infinity), 0)
        spacing: 2

        KeptSlot {
            id: header_slot
            objectName: "MessageAuthorHeader"
            part_shown: message_row.shown && !message_row.grouped
            width: column.width
            sourceComponent: MessageAuthorHeader {
                width: column.width
                author_name: message_row.row.author_name
                time_text: header_slot.part_shown ? message_row.row.time : ""
                mine: header_slot.part_shown && message_row.row.mine
                bot: header_slot.part_shown && message_row.row.author_is_bot
                author_color: message_row.row.avatar_color
            }
        }
        KeptSlot {
            id: ping_slot
            objectName: "MessagePingedLine"
            part_shown: message_row.shown && message_row.row.has_ping
            width: column.width
            sourceComponent: Text {
                width: column.width
                readonly property var shown_text: ping_slot.part_shown ? message_row.row.ping : ""
                text: shown_text
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_10
                color: Theme.warning
                clip: true
                Accessible.role: Accessible.StaticText
                Accessible.name: shown_text
            }
        }
        KeptSlot {
            id: quote_slot
            objectName: "MessageReplyQuote"
            part_shown: message_row.shown && message_row.row.has_reply
            width: column.width
            sourceComponent: MessageReplyQuote {
                width: column.width
                text: quote_slot.part_shown ? message_row.row.reply_line : ""
            }
        }
        KeptSlot {
            id: body_slot
            objectName: "MessageBodyPart"
            part_shown: message_row.shown && message_row.row.has_body
            width: column.width
            sourceComponent: MessageBodyPart {
                width: column.width
                body: body_slot.part_shown ? message_row.row.body : ""
                deleted: body_slot.part_shown && message_row.row.deleted
            }
        }
        KeptSlot {
            objectName: "VoiceMessageBubble"
            part_shown: message_row.voice_note
            sourceComponent: VoiceMessageBubble {
                onClicked: {
                    const r = message_row.row;
                    if (r && r.message) r.voice_note_clicked(r.message.attachment_url);
                }
            }
        }
        KeptSlot {
            id: image_slot
            objectName: "ImageAttachmentPreview"
            part_shown: message_row.has_image && message_row.row.has_image_source
            sourceComponent: ImageAttachmentPreview {
                source: image_slot.part_shown ? message_row.row.attachment_image : ""
                onClicked: {
                    const r = message_row.row;
                    if (r && r.message) r.image_clicked(r.message.attachment_url);
                }
            }
        }
        KeptSlot {
            id: loading_slot
            objectName: "ImageLoadingText"
            part_shown: message_row.has_image && !message_row.row.has_image_source
            width: column.width
            sourceComponent: Text {
                width: column.width
                text: loading_slot.part_shown && message_row.row.image_loading ? "[loading image...]" : "[image unavailable]"
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_12
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        KeptSlot {
            id: reactions_slot
            objectName: "MessageReactionsPart"
            part_shown: message_row.shown && message_row.row.reaction_count > 0
            width: column.width
            sourceComponent: MessageReactionsPart {
                width: column.width
                // Hidden, the chips keep the reactions of the last message that had some: the
                // next with the same ones shows them again without a new label (a colour emoji
                // is decoded at each layout).
                model: message_row.row.kept_reactions
                onClicked: (emoji) => {
                    const r = message_row.row;
                    if (r && r.message) r.reaction_clicked(r.message.id, emoji);
                }
            }
        }
    }
}
