import QtQuick
import Quorvane

// The composer box under the message list: who is typing, the editing and reply banners, the
// attached picture or voice note, the error and warning lines, the running recording and the
// mention list, above the input row. The mention list's highlighted row is the chat area's: it
// comes in as `mention_selection` and goes back as `mention_moved`.
Rectangle {
    id: composer
    objectName: "ComposerBox"
    required property ConversationArea conversation
    property int mention_selection: 0
    signal mention_moved(int row)
    //! Page Up (-1) or Page Down (1) in the input, for the message list.
    signal page_pressed(int direction)

    readonly property bool editing: conversation.composer_editing
    readonly property string typing_text: conversation.typing_line
    readonly property string error_text: conversation.chat_error
    readonly property string warning_text: conversation.composer_link_status

    //! Gives the keyboard to the input.
    function take_focus() { composer_input.take_focus(); }
    //! A length as the composer shows it: minutes, then two digits of seconds ("0:07", "12:30").
    function clock(ms) {
        const seconds = Math.max(0, Math.floor(ms / 1000));
        const rest = seconds % 60;
        return Math.floor(seconds / 60) + ":" + (rest < 10 ? "0" : "") + rest;
    }

    height: composer_column.height
    color: Theme.panel
    border.width: 1
    border.color: Theme.border

    ModelCount { id: suggestion_count; model: composer.conversation.composer_suggestions }

    Column {
        id: composer_column
        width: composer.width
        padding: 14
        spacing: 8

        SlotLoader {
            objectName: "TypingLine"
            active: composer.typing_text.length > 0
            width: composer.width - 28
            sourceComponent: TypingLine { text: composer.typing_text }
        }
        SlotLoader {
            objectName: "EditingBanner"
            active: composer.editing
            width: composer.width - 28
            sourceComponent: EditingBanner {}
        }
        SlotLoader {
            objectName: "ReplyBanner"
            active: composer.conversation.composer_replying
            width: composer.width - 28
            sourceComponent: ReplyBanner {
                text: composer.conversation.composer_reply_line
                onClicked: composer.conversation.drop_reply_target()
            }
        }
        SlotLoader {
            objectName: "AttachmentBar"
            active: composer.conversation.composer_image_pending
            width: composer.width - 28
            sourceComponent: AttachmentBar {
                image: composer.conversation.composer_image
                voice_note_length: composer.conversation.composer_voice_note_ms >= 0
                                   ? composer.clock(composer.conversation.composer_voice_note_ms) : ""
                onClicked: composer.conversation.remove_attachment()
            }
        }
        SlotLoader {
            objectName: "ComposerErrorLine"
            active: composer.error_text.length > 0
            width: composer.width - 28
            sourceComponent: ComposerErrorLine {
                error: composer.error_text
                can_retry: composer.conversation.chat_page_failed
                onRetry: composer.conversation.retry_messages_page()
            }
        }
        SlotLoader {
            objectName: "ComposerWarningLine"
            active: composer.error_text.length === 0 && composer.warning_text.length > 0
            width: composer.width - 28
            sourceComponent: ComposerWarningLine { text: composer.warning_text }
        }
        // While a voice note records: a red dot and the time it has run.
        SlotLoader {
            objectName: "RecordingLine"
            active: composer.conversation.chat_recording
            width: composer.width - 28
            sourceComponent: Row {
                id: recording
                readonly property double started: Date.now()
                property double now: started
                spacing: 6
                Timer {
                    interval: 250
                    running: true
                    repeat: true
                    onTriggered: recording.now = Date.now()
                }
                Text {
                    text: "\u25CF Recording"
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.font_12
                    color: Theme.alert
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "RecordingTime"
                    text: composer.clock(recording.now - recording.started)
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.font_12
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        SlotLoader {
            objectName: "MentionPopup"
            active: suggestion_count.count > 0
            width: composer.width - 28
            sourceComponent: MentionPopup {
                names: composer.conversation.composer_suggestions
                selected_index: composer.mention_selection
                onPicked: (name) => { composer.conversation.insert_mention(name); }
            }
        }

        Row {
            id: input_row
            width: composer.width - 28
            height: composer_input.height
            spacing: 8
            ComposerInput {
                id: composer_input
                objectName: "ComposerInputFrame"
                conversation: composer.conversation
                mention_selection: composer.mention_selection
                onMention_moved: (row) => composer.mention_moved(row)
                onPage_pressed: (direction) => composer.page_pressed(direction)
                suggestion_count: suggestion_count.count
                // By the slot's rule: a loader keeps its last item's width once emptied.
                width: input_row.width - (composer_bar.active && composer_bar.item ? composer_bar.item.width + 8 : 0)
            }
            SlotLoader {
                id: composer_bar
                objectName: "EditCancelButton"
                active: composer.editing
                sourceComponent: FilledButton {
                    width: 80
                    height: 34
                    implicitWidth: 80
                    implicitHeight: 34
                    label: "Cancel"
                    onClicked: composer.conversation.stop_editing()
                }
            }
        }
    }
}
