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
    // The message as its list row holds it (MessageListRow): the author's fields and the
    // reactions as the row keeps them for a hidden part.
    property bool is_system: false
    property bool is_grouped: false
    property bool lit: false
    property bool has_attachment_part: false
    property bool is_voice_note: false
    property var author_name: ""
    property var author_initial: ""
    property var avatar: ""
    property var avatar_color: Theme.author_fallback
    property var time: ""
    property bool mine: false
    property bool author_is_bot: false
    property var ping: ""
    property var reply_line: ""
    property var body: ""
    property bool deleted: false
    property var attachment_image: ""
    property bool image_loading: false
    //! A direct message that did not come through the conversation's encryption.
    property bool unsealed: false
    //! What the outbox says of the message: saved here only, or refused with the backend's words.
    property var outbox_mark: ""
    property bool outbox_refused: false
    property int reaction_count: 0
    property var reactions: null
    signal voice_note_clicked()
    signal image_clicked()
    signal reaction_clicked(string emoji)
    signal outbox_retry_clicked()
    signal outbox_remove_clicked()

    //! Lays the column out now rather than at the next frame, so the row's height is the one of
    //! the message it was just handed.
    function settle() { column.forceLayout(); }

    // Nothing of a day separator's row shows here.
    readonly property bool shown: !is_system
    readonly property bool grouped: shown && is_grouped
    readonly property bool highlighted: lit
    readonly property bool has_attachment: shown && has_attachment_part
    readonly property bool voice_note: has_attachment && is_voice_note
    readonly property bool has_image: has_attachment && !is_voice_note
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
            color: message_row.avatar_color
            initial: message_row.author_initial
            image: message_row.avatar
        }
    }
    KeptSlot {
        id: time_slot
        objectName: "MessageCompactTime"
        part_shown: message_row.grouped
        x: 16
        y: message_row.top_inset
        sourceComponent: Item {
            id: compact_time
            width: 36
            height: 16
            opacity: message_row.highlighted ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
            Text {
                objectName: "MessageCompactTimeText"
                anchors.fill: parent
                readonly property var shown_text: time_slot.part_shown ? message_row.time : ""
                // Laid out and drawn only while it can be seen: the software renderer still
                // weighs a text of opacity 0 in every frame, and most rows of a run never show
                // their time. Assistive technology reads the time all along.
                text: compact_time.opacity > 0 ? shown_text : ""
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
                author_name: message_row.author_name
                time_text: header_slot.part_shown ? message_row.time : ""
                mine: header_slot.part_shown && message_row.mine
                bot: header_slot.part_shown && message_row.author_is_bot
                author_color: message_row.avatar_color
            }
        }
        KeptSlot {
            id: ping_slot
            objectName: "MessagePingedLine"
            part_shown: message_row.shown && message_row.ping.length > 0
            width: column.width
            sourceComponent: Text {
                width: column.width
                readonly property var shown_text: ping_slot.part_shown ? message_row.ping : ""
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
            part_shown: message_row.shown && message_row.reply_line.length > 0
            width: column.width
            sourceComponent: MessageReplyQuote {
                width: column.width
                text: quote_slot.part_shown ? message_row.reply_line : ""
            }
        }
        KeptSlot {
            id: body_slot
            objectName: "MessageBodyPart"
            part_shown: message_row.shown && message_row.body.length > 0
            width: column.width
            sourceComponent: MessageBodyPart {
                width: column.width
                body: body_slot.part_shown ? message_row.body : ""
                deleted: body_slot.part_shown && message_row.deleted
            }
        }
        KeptSlot {
            objectName: "VoiceMessageBubble"
            part_shown: message_row.voice_note
            sourceComponent: VoiceMessageBubble {
                onClicked: message_row.voice_note_clicked()
            }
        }
        KeptSlot {
            id: image_slot
            objectName: "ImageAttachmentPreview"
            part_shown: message_row.has_image && message_row.attachment_image.length > 0
            sourceComponent: ImageAttachmentPreview {
                source: image_slot.part_shown ? message_row.attachment_image : ""
                onClicked: message_row.image_clicked()
            }
        }
        KeptSlot {
            id: loading_slot
            objectName: "ImageLoadingText"
            part_shown: message_row.has_image && message_row.attachment_image.length === 0
            width: column.width
            sourceComponent: Text {
                width: column.width
                text: loading_slot.part_shown && message_row.image_loading ? "[loading image...]" : "[image unavailable]"
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_12
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        // A direct conversation's message that did not come through its encryption: whoever
        // runs the backend could have written it, so it is marked and never vouched for.
        KeptSlot {
            id: unsealed_slot
            objectName: "MessageUnsealedNote"
            part_shown: message_row.shown && message_row.unsealed
            width: column.width
            sourceComponent: Text {
                width: column.width
                text: "not end-to-end encrypted"
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_10
                color: Theme.warning
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        KeptSlot {
            id: outbox_slot
            objectName: "MessageOutboxMark"
            part_shown: message_row.shown && message_row.outbox_mark.length > 0
            width: column.width
            sourceComponent: MessageOutboxMark {
                width: column.width
                text: outbox_slot.part_shown ? message_row.outbox_mark : ""
                refused: outbox_slot.part_shown && message_row.outbox_refused
                onRetry_clicked: message_row.outbox_retry_clicked()
                onRemove_clicked: message_row.outbox_remove_clicked()
            }
        }
        KeptSlot {
            id: reactions_slot
            objectName: "MessageReactionsPart"
            part_shown: message_row.shown && message_row.reaction_count > 0
            width: column.width
            sourceComponent: MessageReactionsPart {
                width: column.width
                // Hidden, the chips keep the reactions of the last message that had some: the
                // next with the same ones shows them again without a new label (a colour emoji
                // is decoded at each layout).
                model: message_row.reactions
                onClicked: (emoji) => message_row.reaction_clicked(emoji)
            }
        }
    }
}
