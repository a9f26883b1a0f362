import QtQuick
import Quorvane

// The composer's input frame: a rounded field with a focus glow, the round attach and voice-note
// buttons, the text input with its placeholder, the emoji button and the send button. The text
// lives in the conversation area (`composer_text`): the input sends each edit of the user and shows the
// window's text whenever that changes. Enter sends, Shift+Enter starts a new line. The frame grows
// with its text up to `max_lines` lines, then the text scrolls; the buttons stay on the last line.
Item {
    id: frame
    //! The conversation area of the window interface: the draft, the composer's flags and actions.
    required property ConversationArea conversation
    property int suggestion_count: 0
    //! The highlighted row of the mention list, which the chat area keeps; Up and Down ask to move it.
    property int mention_selection: 0
    signal mention_moved(int row)
    //! How long the cursor blinks after it last moved, in ms.
    property int cursor_rest: 10000
    //! Page Up (-1) or Page Down (1) pressed in the input: they move the message list.
    signal page_pressed(int direction)

    readonly property bool editing: conversation.composer_editing
    readonly property bool replying: conversation.composer_replying
    readonly property bool recording: conversation.chat_recording
    readonly property bool can_send: conversation.composer_enabled
    readonly property string draft: conversation.composer_text
    readonly property bool send_enabled: can_send && (draft.length > 0 || conversation.composer_image_pending)
    readonly property real left_edge: editing ? 14 : can_send ? 82 : 14
    readonly property real send_x: width - (send_label.implicitWidth + 18) - 7
    readonly property bool focused: input.activeFocus
    readonly property var bezier: [0, 0, 0.58, 1, 1, 1]
    readonly property int max_lines: 6
    readonly property real max_height: Math.ceil(max_lines * metrics.lineSpacing) + 12
    //! The place of the buttons: on the last line of a grown frame.
    readonly property real button_y: height - 37

    height: Math.min(Math.max(44, input.contentHeight + 12), max_height)

    FontMetrics {
        id: metrics
        font: input.font
    }

    // The text of one row of a string list: the window's lists keep it in their first user
    // role ("text"), a plain list model in its first role.
    function row_text(model, row) {
        const index = model.index(row, 0);
        let value = model.data(index, Qt.UserRole);
        if (value === undefined)
            value = model.data(index, Qt.DisplayRole);
        return value === undefined ? "" : String(value);
    }

    // Enter picks the highlighted suggestion while a list shows, else sends when posting is allowed;
    // in a direct conversation without its secure channel it asks anyway, so the line says why
    // nothing went (the text stays).
    function accept() {
        if (suggestion_count > 0) {
            const row = Math.min(mention_selection, suggestion_count - 1);
            conversation.insert_mention(row_text(conversation.composer_suggestions, row));
        } else if (can_send || (conversation.chat_is_direct && !conversation.chat_link_ready)) {
            conversation.submit_composer();
        }
    }

    // Up in an empty composer edits the user's newest message that may still be edited.
    function edit_last_own() {
        for (let i = own_rows.items.count - 1; i >= 0; --i) {
            const m = own_rows.items.get(i).model;
            if (m.mine && m.can_edit) {
                conversation.start_editing_message(m.id, m.body, m.encrypted);
                return true;
            }
        }
        return false;
    }

    // Reads the message rows by role name without building a delegate for any of them.
    DelegateModel {
        id: own_rows
        model: frame.conversation.messages
        delegate: Item {}
    }

    // The window's text, shown without counting as an edit of the user.
    property bool showing_draft: false
    function show_draft() {
        if (input.text === draft)
            return;
        showing_draft = true;
        input.text = draft;
        input.cursorPosition = input.length;
        showing_draft = false;
    }
    onDraftChanged: show_draft()

    //! Hands the keyboard to the text: an opened conversation is written in at once.
    function take_focus() { input.forceActiveFocus(); }

    // Reply and Edit from a message's bar hand the keyboard to the text they start.
    onEditingChanged: if (editing) input.forceActiveFocus()
    onReplyingChanged: if (replying) input.forceActiveFocus()

    // The emoji button appends the first quick reaction (or a smile) as an ordinary edit, so the
    // state holds the same text the field shows.
    function append_emoji() {
        const reactions = conversation.quick_reactions;
        let emoji = "😊";
        if (reactions && reactions.rowCount() > 0)
            emoji = row_text(reactions, 0);
        conversation.composer_text_edited(draft + emoji);
    }

    SoftShadow {
        anchors.fill: parent
        color: Theme.accent_glow
        radius: 12 * UiScale.scale
        blur: frame.focused ? 10 : 0
        Behavior on blur { NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: frame.bezier } }
    }

    Rectangle {
        id: box
        objectName: "ComposerFrame"
        anchors.fill: parent
        radius: 12 * UiScale.scale
        border.width: 1
        color: frame.focused ? Theme.input_focused : Theme.sunken
        border.color: frame.focused ? Theme.accent : Theme.border
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }

        SlotLoader {
            objectName: "AttachImageButton"
            active: !frame.editing && frame.can_send
            x: 8
            y: frame.button_y
            sourceComponent: AttachImageButton {
                onClicked: frame.conversation.pick_attachment_image()
            }
        }
        SlotLoader {
            objectName: "VoiceNoteButton"
            active: !frame.editing && frame.can_send
            x: 44
            y: frame.button_y
            sourceComponent: VoiceNoteButton {
                recording: frame.recording
                // The flag of the moment decides: the state ignores a second start.
                onClicked: {
                    if (frame.recording)
                        frame.conversation.stop_voice_note();
                    else
                        frame.conversation.start_voice_note();
                }
            }
        }

        // The text scrolls inside the frame once it has more lines than the frame grows to: with
        // the cursor, and with the wheel.
        Flickable {
            id: scroller
            objectName: "ComposerScroller"
            x: frame.left_edge
            y: 0
            width: Math.max(frame.send_x - 36 - frame.left_edge - 8, 0)
            height: frame.height
            clip: true
            interactive: false
            contentWidth: width
            contentHeight: input.height
            function follow(r) {
                if (contentY > r.y)
                    contentY = r.y;
                else if (contentY + height < r.y + r.height + 6)
                    contentY = Math.min(r.y + r.height + 6 - height, Math.max(contentHeight - height, 0));
            }
            WheelHandler {
                onWheel: (event) => {
                    const room = Math.max(scroller.contentHeight - scroller.height, 0);
                    scroller.contentY = Math.min(Math.max(scroller.contentY - event.angleDelta.y / 2, 0), room);
                }
            }

            TextEdit {
                id: input
                objectName: "ComposerInput"
                width: scroller.width
                height: Math.max(44, contentHeight + 12)
                color: Theme.text
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.pixelSize: Theme.font_14
                verticalAlignment: TextEdit.AlignVCenter
                // The cursor blinks while the user writes, and rests drawn once nothing has moved it
                // for `cursor_rest` ms, as the desktop's own inputs do: blinking, it redraws the
                // window twice a second for as long as the composer has the keyboard.
                cursorDelegate: Rectangle { width: 1; color: Theme.text; visible: input.cursorVisible || input.cursor_resting }
                property bool cursor_resting: false
                Timer {
                    id: blink_rest
                    interval: frame.cursor_rest
                    onTriggered: {
                        input.cursor_resting = true;
                        input.cursorVisible = false;
                    }
                }
                function wake_cursor() {
                    cursor_resting = false;
                    if (!activeFocus) {
                        blink_rest.stop();
                        return;
                    }
                    cursorVisible = true;
                    blink_rest.restart();
                }
                onActiveFocusChanged: wake_cursor()
                onCursorPositionChanged: wake_cursor()
                selectByMouse: true
                Component.onCompleted: frame.show_draft()
                onCursorRectangleChanged: scroller.follow(cursorRectangle)
                // A change that leaves the window's text as it is (a late notice of the window's own
                // write) is no edit of the user's.
                onTextChanged: if (!frame.showing_draft && text !== frame.draft) frame.conversation.composer_text_edited(text)
                // In the Tab order like every control; Tab leaves the text rather than typing a tab.
                activeFocusOnTab: true
                Keys.onPressed: (event) => {
                    // Escape closes the innermost layer: the mention list, else an edit or a reply.
                    if (WindowKeys.take(event, Window.window))
                        return;
                    if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                        const next = input.nextItemInFocusChain(event.key === Qt.Key_Tab);
                        if (next) next.forceActiveFocus(Qt.TabFocusReason);
                        event.accepted = true;
                        return;
                    }
                    if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                        frame.page_pressed(event.key === Qt.Key_PageUp ? -1 : 1);
                        event.accepted = true;
                        return;
                    }
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        if (event.modifiers & Qt.ShiftModifier) {
                            input.remove(input.selectionStart, input.selectionEnd);
                            input.insert(input.cursorPosition, "\n");
                        } else {
                            frame.accept();
                        }
                        event.accepted = true;
                        return;
                    }
                    if (frame.suggestion_count > 0) {
                        if (event.key === Qt.Key_Down) {
                            frame.mention_moved(Math.min(frame.mention_selection + 1, frame.suggestion_count - 1));
                            event.accepted = true;
                        } else if (event.key === Qt.Key_Up) {
                            frame.mention_moved(Math.max(frame.mention_selection - 1, 0));
                            event.accepted = true;
                        }
                    } else if (event.key === Qt.Key_Up && frame.draft.length === 0 && !frame.editing) {
                        event.accepted = frame.edit_last_own();
                    }
                }
                Accessible.role: Accessible.EditableText
                Accessible.name: frame.conversation.composer_placeholder
                Accessible.editable: true
            }
        }

        SlotLoader {
            objectName: "ComposerHint"
            active: frame.draft.length === 0 && input.length === 0
            x: frame.left_edge
            // The text's own room: the emoji button beside it never covers it.
            sourceComponent: ComposerHint {
                width: scroller.width
                text: frame.conversation.composer_placeholder
            }
        }

        ButtonBase {
            id: emoji
            objectName: "EmojiButton"
            accessible_name: "Emoji"
            x: frame.send_x - 36
            y: frame.button_y
            width: 30
            height: 30
            corner: 15
            readonly property color icon_color: hovered ? Theme.text : Theme.text_muted
            onClicked: frame.append_emoji()

            Rectangle {
                anchors.fill: parent
                radius: 15
                color: emoji.hovered ? Theme.hover : Theme.transparent
                Behavior on color { ColorAnimation { duration: 120 } }
            }
            Item {
                x: 6
                y: 6
                width: 18
                height: 18
                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: Theme.transparent
                    border.width: 1.62
                    border.color: emoji.icon_color
                    Behavior on border.color { ColorAnimation { duration: 120 } }
                }
                Rectangle {
                    x: 5.22; y: 5.94; width: 1.98; height: 1.98; radius: 0.99
                    color: emoji.icon_color
                    Behavior on color { ColorAnimation { duration: 120 } }
                }
                Rectangle {
                    x: 10.8; y: 5.94; width: 1.98; height: 1.98; radius: 0.99
                    color: emoji.icon_color
                    Behavior on color { ColorAnimation { duration: 120 } }
                }
                Canvas {
                    x: 4.68
                    y: 8.28
                    width: 8.64
                    height: 5.4
                    property color tint: emoji.icon_color
                    onTintChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d");
                        ctx.reset();
                        ctx.scale(width / 48, height / 30);
                        ctx.strokeStyle = tint;
                        ctx.lineWidth = 1.62 * 48 / width;
                        ctx.beginPath();
                        ctx.moveTo(5, 5);
                        ctx.quadraticCurveTo(24, 36, 43, 5);
                        ctx.stroke();
                    }
                }
            }
        }

        ButtonBase {
            id: send
            objectName: "SendButton"
            label: send_label.text
            x: frame.send_x
            y: frame.button_y
            width: send_label.implicitWidth + 18
            height: 30
            corner: 6
            enabled: frame.send_enabled
            onClicked: frame.conversation.submit_composer()

            Rectangle {
                anchors.fill: parent
                radius: 6
                border.width: 1
                color: frame.send_enabled ? (send.pressed ? Theme.button_accent_pressed : send.hovered ? Theme.button_accent_hover : Theme.button_accent) : Theme.control
                border.color: frame.send_enabled ? Theme.accent : Theme.border
                Behavior on color { ColorAnimation { duration: 120 } }
                Behavior on border.color { ColorAnimation { duration: 120 } }
            }
            Text {
                id: send_label
                x: (send.width - width) / 2
                y: (30 - height) / 2
                text: frame.conversation.composer_send_label
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_12
                color: frame.send_enabled ? Theme.text_on_accent : Theme.text_muted
                Accessible.ignored: true
            }
        }
    }
}
