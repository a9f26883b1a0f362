import QtQuick
import QtQuick.Controls
import Quorvane

// The open conversation or channel: the header strip, the voice-volume slot, the message list
// and the composer box. Every value is read from the conversation area of the window interface,
// and the call area's for the call and the voice room; what the chat area keeps of its own (the
// mention list's row, the volume burst, the member column's switch) comes in as a property and
// goes back as a signal.
Item {
    id: view
    required property ConversationArea conversation
    required property CallArea call
    //! The highlighted row of the mention list.
    property int mention_selection: 0
    signal mention_moved(int row)
    signal peer_volume_moved(string user_id, real value)
    signal toggle_members()

    //! A length as the composer shows it: minutes, then two digits of seconds ("0:07", "12:30").
    function clock(ms) {
        const seconds = Math.max(0, Math.floor(ms / 1000));
        const rest = seconds % 60;
        return Math.floor(seconds / 60) + ":" + (rest < 10 ? "0" : "") + rest;
    }

    opacity: 0
    // An opened conversation or channel is written in at once: the composer has the keyboard
    // when the view comes and whenever another conversation opens in it.
    readonly property string conversation_id: conversation.chat_conversation_id
    onConversation_idChanged: if (conversation_id !== "") composer_input.take_focus()
    Component.onCompleted: {
        opacity = 1;
        composer_input.take_focus();
    }
    Behavior on opacity { NumberAnimation { duration: 140 } }

    readonly property bool no_peer: conversation.chat_peer_not_friend
    readonly property bool is_direct: conversation.chat_is_direct
    readonly property bool is_channel: conversation.chat_is_channel
    readonly property bool voice_room: conversation.chat_is_voice_or_group
    readonly property bool in_voice_room: conversation.chat_voice_joined
    readonly property bool has_safety_number: is_direct && conversation.chat_safety_number.length > 0
    readonly property string key_state: conversation.chat_key_state
    readonly property bool clearing: conversation.chat_clearing
    readonly property bool wipe_prompt: conversation.chat_wipe_prompt
    readonly property bool muted: conversation.chat_channel_muted
    readonly property bool store_on: conversation.chat_store_on
    readonly property string voice_status: conversation.voice_status
    readonly property string voice_names: conversation.voice_participant_names
    // The widest a voice note of the header may be: the view less the menu's frame and margins.
    readonly property real note_room: Math.max(width - 48, 40)
    readonly property bool editing: conversation.composer_editing
    readonly property bool can_send: conversation.composer_enabled
    readonly property bool messages_loading: conversation.conversation_spare_flag1
    // The least height the view needs: the header, the voice panel, the composer and the list at
    // its smallest. Whatever takes room above the chat area leaves it this much.
    readonly property real least_height: 48 + (volume_panel.visible ? volume_panel.height : 0) + list_area.least_height
                                         + composer.height

    // A closed circle of four cubic quarter arcs, as path text.
    function circle(cx, cy, r) {
        const k = 0.5523 * r;
        return "M" + (cx + r) + " " + cy
            + " C" + (cx + r) + " " + (cy + k) + " " + (cx + k) + " " + (cy + r) + " " + cx + " " + (cy + r)
            + " C" + (cx - k) + " " + (cy + r) + " " + (cx - r) + " " + (cy + k) + " " + (cx - r) + " " + cy
            + " C" + (cx - r) + " " + (cy - k) + " " + (cx - k) + " " + (cy - r) + " " + cx + " " + (cy - r)
            + " C" + (cx + k) + " " + (cy - r) + " " + (cx + r) + " " + (cy - k) + " " + (cx + r) + " " + cy + " Z ";
    }

    ModelCount { id: message_count; model: view.conversation.messages }
    ModelCount { id: suggestion_count; model: view.conversation.composer_suggestions }
    ModelCount { id: voice_peer_count; model: view.conversation.voice_participants }

    Item {
        id: header
        width: view.width
        height: 48
        z: 1

        SoftShadow {
            anchors.fill: parent
            offset_y: 2
            blur: 6
            radius: 0
            color: Theme.header_shadow
        }
        Rectangle {
            anchors.fill: parent
            color: Theme.panel
            border.width: 1
            border.color: Theme.border
        }

        // The row's cells, 10 apart: the avatar or "#", the title, its marks, then the buttons
        // packed against the right end. What does not fit gives way in this order: the title
        // down to its floor, the secure pill and the safety number down to theirs, then the
        // action buttons fold into the "More" menu, and last the pill and the safety number are
        // cut further, so the peer's name and every control stay in the window at its minimum.
        Item {
            id: header_row
            objectName: "HeaderRow"
            width: header.width
            height: header.height
            clip: true

            // Natural widths, measured whether or not the buttons are folded.
            readonly property real room: header.width - 16 - 12
            readonly property real lead_width: header_lead.width > 0 ? header_lead.width + 10 : 0
            readonly property real title_natural: title.implicitWidth
            readonly property real title_floor: Math.min(title_natural, 120)
            readonly property real pill_natural: pill_slot.item ? pill_slot.item.natural_width : 0
            readonly property real number_natural: number_slot.item ? number_slot.item.implicitWidth : 0
            readonly property real pill_floor: Math.min(pill_natural, 80)
            readonly property real number_floor: Math.min(number_natural, 80)
            // The marks and the Verify button keep their widths; the gaps of every present cell.
            readonly property real tail_fixed: {
                let w = 0;
                for (const slot of [verified_slot, changed_slot, verify_slot])
                    if (slot.active && slot.item) w += slot.item.width + 10;
                if (pill_slot.active) w += 10;
                if (number_slot.active) w += 10;
                return w;
            }
            readonly property real actions_natural: {
                let w = 0;
                let n = 0;
                // By the slots' own rules: folded in a closed menu, none of them is visible.
                const slots = actions.children;
                for (let i = 0; i < slots.length; ++i) {
                    const c = slots[i];
                    if (!c.active || !c.item) continue;
                    w += c.item.width;
                    ++n;
                }
                return n > 0 ? w + (n - 1) * 10 : 0;
            }
            readonly property real icons_width: pin_button.width + 10 + members_button.width
            readonly property bool fold: actions_natural > 0
                && lead_width + title_floor + tail_fixed + pill_floor + number_floor + 20 + actions_natural + 10 + icons_width > room
            readonly property real right_width: (fold ? more_button.width + 10 : (actions_natural > 0 ? actions_natural + 10 : 0))
                                                + icons_width
            // What the title and its marks share.
            readonly property real left_room: Math.max(room - lead_width - 20 - right_width, 0)
            readonly property real tail_natural: tail_fixed + pill_natural + number_natural
            readonly property real title_width: Math.min(title_natural, left_room,
                                                         Math.max(title_floor, left_room - tail_natural))
            // What the pill and the safety number share: the pill gives way before the number.
            readonly property real cut_room: Math.max(left_room - title_width - tail_fixed, 0)
            readonly property real number_width: Math.min(number_natural, Math.max(cut_room - pill_floor, cut_room / 2))
            readonly property real pill_width: Math.min(pill_natural, Math.max(cut_room - number_width, 0))

            Row {
                id: header_lead
                x: 16
                y: 9
                height: 30
                spacing: 10

                Loader {
                    objectName: "ChatHeaderAvatar"
                    active: !view.no_peer
                    visible: active
                    sourceComponent: Avatar {
                        color: view.conversation.chat_peer_color
                        initial: view.conversation.chat_peer_initial
                        image: view.conversation.chat_peer_avatar
                        show_status: true
                        online: view.conversation.chat_peer_online
                    }
                }
                // The hash mark names server channels only; a group has neither mark nor avatar.
                SlotLoader {
                    objectName: "HeaderHashMark"
                    active: view.is_channel
                    sourceComponent: HeaderNote { text: "#"; size: Theme.font_fixed_18 }
                }
            }
            // Placed by hand, not by the row: an empty title keeps its cell and its spacing.
            Text {
                id: title
                objectName: "ChatTitle"
                x: header_lead.width > 0 ? header_lead.x + header_lead.width + 10 : header_lead.x
                y: 9
                height: 30
                width: Math.max(header_row.title_width, 0)
                elide: Text.ElideRight
                text: view.conversation.chat_title
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_18
                color: Theme.text
                verticalAlignment: Text.AlignVCenter
                clip: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                id: title_tail
                x: title.x + title.width + 10
                y: 9
                spacing: 10
                SlotLoader {
                    id: pill_slot
                    objectName: "SecureChannelPill"
                    active: view.is_direct
                    sourceComponent: KeyStatePill {
                        text: view.conversation.chat_security_line
                        warning: !(view.conversation.chat_link_ready)
                        max_width: header_row.pill_width
                    }
                }
                SlotLoader {
                    id: number_slot
                    objectName: "SafetyNumberText"
                    active: view.has_safety_number
                    sourceComponent: HeaderNote {
                        text: "SAS " + (view.conversation.chat_safety_number)
                        width: Math.min(implicitWidth, header_row.number_width)
                        elide: Text.ElideRight
                    }
                }
                SlotLoader {
                    id: verified_slot
                    objectName: "KeyVerifiedMark"
                    active: view.has_safety_number && view.key_state === "verified"
                    sourceComponent: HeaderNote { text: "✓ Verified"; color: Theme.success }
                }
                SlotLoader {
                    id: changed_slot
                    objectName: "KeyChangedMark"
                    // A changed key shows with or without a live link: it is refused until compared.
                    active: view.is_direct && view.key_state === "changed"
                    sourceComponent: KeyStatePill { text: "⚠ Key changed — re-verify"; warning: true }
                }
                SlotLoader {
                    id: verify_slot
                    objectName: "VerifyKeyButton"
                    active: (view.has_safety_number && view.key_state !== "verified") || (view.is_direct && view.key_state === "changed")
                    sourceComponent: FrameButton {
                        label: view.key_state === "changed" ? "Re-verify" : "Verify"
                        onClicked: view.conversation.main_view_action6()
                    }
                }
            }

            Row {
                id: header_right
                // Against the right end while the spacer has room; else right after the marks, past
                // the spacer's empty cell and its two gaps.
                readonly property real left_end: title_tail.width > 0 ? title_tail.x + title_tail.width
                                                                       : title.x + title.width
                x: Math.max(header.width - 12 - width, left_end + 20)
                y: 9
                height: 30
                spacing: 10

                // The action buttons stand here while they fit; folded, they are in the menu.
                Item {
                    id: actions_slot
                    objectName: "HeaderActionsSlot"
                    visible: !header_row.fold && header_row.actions_natural > 0
                    width: visible ? header_row.actions_natural : 0
                    height: 30
                }
                FrameButton {
                    id: more_button
                    objectName: "HeaderMoreButton"
                    visible: header_row.fold
                    label: "•••"
                    accessible_name: "More actions"
                    active: more_menu.shown
                    onClicked: more_menu.toggle(activeFocus)
                }
                IconButton {
                    id: pin_button
                    objectName: "PinButton"
                    accessible_name: "Pinned messages"
                    icon_size: 16
                    icon_path: "M16 9 L16 4 L17 4 L17 2 L7 2 L7 4 L8 4 L8 9 C8 10.7 6.7 12 5 12 L5 14 L11 14 L11 21 "
                               + "L12 22 L13 21 L13 14 L19 14 L19 12 C17.3 12 16 10.7 16 9 Z"
                    onClicked: view.conversation.close_overlay()
                }
                IconButton {
                    id: members_button
                    objectName: "MembersButton"
                    accessible_name: "Members"
                    icon_size: 18
                    icon_path: view.circle(16, 8, 3) + view.circle(8, 8, 3)
                               + "M8 13 C5.7 13 1 14.2 1 16.5 L1 19 L15 19 L15 16.5 C15 14.2 10.3 13 8 13 Z "
                               + "M16 13 C15.7 13 15.4 13 15 13.1 C16.2 13.9 17 15.1 17 16.5 L17 19 L23 19 L23 16.5 "
                               + "C23 14.2 18.3 13 16 13 Z"
                    onClicked: view.toggle_members()
                }
            }
        }
    }

    // The header's actions: in the row while they fit, else one under the other in the menu that
    // "More" opens. They are the same buttons either way; only their place changes.
    Grid {
        id: actions
        objectName: "HeaderActions"
        parent: header_row.fold ? menu_column : actions_slot
        columns: header_row.fold ? 1 : 64
        columnSpacing: 10
        rowSpacing: 6

        SlotLoader {
            objectName: "CallButton"
            active: view.conversation.chat_can_call
            sourceComponent: FrameButton {
                label: "Call"
                active: true
                onClicked: view.call.start_call()
            }
        }
        SlotLoader {
            objectName: "MuteChannelButton"
            active: view.is_channel
            sourceComponent: FrameButton {
                label: view.muted ? "Unmute" : "Mute"
                active: view.muted
                onClicked: view.conversation.toggle_channel_mute()
            }
        }
        SlotLoader {
            objectName: "DisappearTimerButton"
            active: !view.is_channel
            sourceComponent: FrameButton {
                label: view.conversation.chat_disappear_label
                onClicked: view.conversation.main_view_action7()
            }
        }
        SlotLoader {
            objectName: "StoreToggleButton"
            active: !view.is_channel
            sourceComponent: FrameButton {
                label: view.store_on ? "Store: ON" : "Store: OFF"
                active: view.store_on
                onClicked: view.conversation.toggle_conversation_store()
            }
        }
        SlotLoader {
            objectName: "EphemeralMark"
            active: !view.is_channel && !(view.conversation.chat_store_allowed)
            sourceComponent: HeaderNote { text: "ephemeral"; size: Theme.font_10; color: Theme.warning }
        }
        SlotLoader {
            objectName: "ClearingText"
            active: !view.is_channel && view.clearing
            sourceComponent: HeaderNote { text: "Clearing…"; size: Theme.font_12 }
        }
        SlotLoader {
            objectName: "WipePrompt"
            active: !view.is_channel && !view.clearing && view.wipe_prompt
            sourceComponent: HeaderNote { text: "Wipe?"; color: Theme.warning }
        }
        SlotLoader {
            objectName: "WipeYesButton"
            active: !view.is_channel && !view.clearing && view.wipe_prompt
            sourceComponent: FrameButton {
                label: "Yes"
                onClicked: view.conversation.clear_chat()
            }
        }
        SlotLoader {
            objectName: "WipeNoButton"
            active: !view.is_channel && !view.clearing && view.wipe_prompt
            // The same request as "Clear": it flips the state's confirmation flag.
            sourceComponent: FrameButton {
                label: "No"
                onClicked: view.conversation.main_view_action5()
            }
        }
        SlotLoader {
            objectName: "ClearHistoryButton"
            active: !view.is_channel && !view.clearing && !view.wipe_prompt
            sourceComponent: FrameButton {
                label: "Clear"
                onClicked: view.conversation.main_view_action5()
            }
        }
        SlotLoader {
            objectName: "VoiceJoinButton"
            active: view.voice_room
            sourceComponent: FrameButton {
                label: view.in_voice_room ? "Leave voice" : "Join voice"
                active: true
                // Decided at the click from the same flag as the label, so it does what it reads.
                onClicked: {
                    if (view.in_voice_room) view.call.leave_voice();
                    else view.call.join_voice();
                }
            }
        }
        // A long line or a full room's names are cut short: in the row they fold into the menu
        // first, and there they stay inside the view.
        SlotLoader {
            objectName: "ChatHeaderInfoA"
            active: view.voice_room && view.voice_status.length > 0
            sourceComponent: HeaderNote { text: view.voice_status; max_width: view.note_room }
        }
        SlotLoader {
            objectName: "ChatHeaderInfoB"
            active: view.voice_room && view.in_voice_room && view.voice_names.length > 0
            sourceComponent: HeaderNote { text: "· " + view.voice_names; max_width: view.note_room }
        }
    }

    Column {
        id: body
        y: 48
        width: view.width

        SlotLoader {
            id: volume_panel
            objectName: "VoiceVolumePanel"
            active: view.in_voice_room && voice_peer_count.count > 0
            width: view.width
            sourceComponent: VoiceVolumePanel {
                conversation: view.conversation
                onPeer_volume_moved: (user_id, value) => view.peer_volume_moved(user_id, value)
            }
        }

        Rectangle {
            id: list_area
            objectName: "MessageListArea"
            readonly property real least_height: 50
            width: view.width
            // At its smallest (a large stream above) its texts stay inside it.
            clip: true
            height: Math.max(view.height - 48 - composer.height - (volume_panel.visible ? volume_panel.height : 0), least_height)
            color: Theme.background

            ListView {
                id: message_list
                objectName: "MessageList"
                anchors.fill: parent
                clip: true
                interactive: false
                model: view.conversation.messages
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                    onPressedChanged: message_list.follow_end = !pressed && message_list.atYEnd
                }
                ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
                Accessible.role: Accessible.List
                // Wheel and scroll bars move the list; dragging the content does not.
                WheelHandler {
                    onWheel: (event) => message_list.flick(0, event.angleDelta.y * 8)
                }
                // The row whose action bar is open; one at a time.
                property Item bar_row: null
                // Rows scrolled out of view are kept and given the next row coming into view:
                // building a row from nothing costs more than a frame allows.
                reuseItems: true
                delegate: MessageListRow {
                    list: message_list
                    width: message_list.width
                    conversation: view.conversation
                }

                // While the newest row is in view it stays so when rows grow (a picture that
                // finishes loading) or arrive; the user's scrolling away from the end (wheel or
                // scroll bar) lets the list be until it is back at the end.
                property bool follow_end: true
                onMovementStarted: follow_end = false
                onMovementEnded: follow_end = atYEnd
                onContentHeightChanged: if (follow_end) Qt.callLater(message_list.keep_end)
                onHeightChanged: if (follow_end) Qt.callLater(message_list.keep_end)
                function keep_end() {
                    if (follow_end && !atYEnd) positionViewAtEnd();
                }

                // A short while after the view appears the newest rows are shown at the bottom;
                // every later scroll request of the window does the same.
                Timer {
                    id: scroll_to_end
                    interval: 80
                    running: true
                    onTriggered: {
                        message_list.positionViewAtEnd();
                        message_list.follow_end = true;
                    }
                }
                Connections {
                    target: view.conversation
                    function onChat_scroll_request_changed() { scroll_to_end.restart(); }
                }
            }
            SlotLoader {
                objectName: "MessagesLoadingText"
                active: message_count.count === 0 && view.messages_loading
                x: (view.width - width) / 2
                y: (list_area.height - height) / 2
                sourceComponent: MessagesLoadingText {}
            }
            // Over the newest messages, under the header that holds "Verify".
            SlotLoader {
                objectName: "CodeComparePanel"
                active: view.is_direct && view.conversation.chat_verify_open
                x: Math.max((list_area.width - width) / 2, 0)
                y: 16
                width: Math.min(list_area.width - 32, 420)
                sourceComponent: CodeComparePanel { width: Math.min(list_area.width - 32, 420); conversation: view.conversation }
            }
            SlotLoader {
                objectName: "NoMessagesText"
                active: message_count.count === 0 && !view.messages_loading
                x: (view.width - width) / 2
                y: (list_area.height - height) / 2
                sourceComponent: NoMessagesText {}
            }
        }

        Rectangle {
            id: composer
            objectName: "ComposerBox"
            width: view.width
            height: composer_column.height
            color: Theme.panel
            border.width: 1
            border.color: Theme.border

            Column {
                id: composer_column
                width: composer.width
                padding: 14
                spacing: 8

                readonly property string typing_text: view.conversation.typing_line
                readonly property string error_text: view.conversation.chat_error
                readonly property string warning_text: view.conversation.composer_link_status

                SlotLoader {
                    objectName: "TypingLine"
                    active: composer_column.typing_text.length > 0
                    width: composer.width - 28
                    sourceComponent: TypingLine { text: composer_column.typing_text }
                }
                SlotLoader {
                    objectName: "EditingBanner"
                    active: view.editing
                    width: composer.width - 28
                    sourceComponent: EditingBanner {}
                }
                SlotLoader {
                    objectName: "ReplyBanner"
                    active: view.conversation.composer_replying
                    width: composer.width - 28
                    sourceComponent: ReplyBanner {
                        text: view.conversation.composer_reply_line
                        onClicked: view.conversation.main_view_action4()
                    }
                }
                SlotLoader {
                    objectName: "AttachmentBar"
                    active: view.conversation.composer_image_pending
                    width: composer.width - 28
                    sourceComponent: AttachmentBar {
                        image: view.conversation.composer_image
                        voice_note_length: view.conversation.composer_voice_note_ms >= 0
                                           ? view.clock(view.conversation.composer_voice_note_ms) : ""
                        onClicked: view.conversation.main_view_action2()
                    }
                }
                SlotLoader {
                    objectName: "ComposerErrorLine"
                    active: composer_column.error_text.length > 0
                    width: composer.width - 28
                    sourceComponent: ComposerErrorLine { error: composer_column.error_text }
                }
                SlotLoader {
                    objectName: "ComposerWarningLine"
                    active: composer_column.error_text.length === 0 && composer_column.warning_text.length > 0
                    width: composer.width - 28
                    sourceComponent: ComposerWarningLine { text: composer_column.warning_text }
                }
                // While a voice note records: a red dot and the time it has run.
                SlotLoader {
                    objectName: "RecordingLine"
                    active: view.conversation.chat_recording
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
                            text: view.clock(recording.now - recording.started)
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
                        names: view.conversation.composer_suggestions
                        selected_index: view.mention_selection
                        onPicked: (name) => { view.conversation.main_view_input3_changed(name); }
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
                        conversation: view.conversation
                        mention_selection: view.mention_selection
                        onMention_moved: (row) => view.mention_moved(row)
                        suggestion_count: suggestion_count.count
                        // By the slot's rule: a loader keeps its last item's width once emptied.
                        width: input_row.width - (composer_bar.active && composer_bar.item ? composer_bar.item.width + 8 : 0)
                    }
                    SlotLoader {
                        id: composer_bar
                        objectName: "EditCancelButton"
                        active: view.editing
                        sourceComponent: FilledButton {
                            width: 80
                            height: 34
                            implicitWidth: 80
                            implicitHeight: 34
                            label: "Cancel"
                            onClicked: view.conversation.main_view_action3()
                        }
                    }
                }
            }
        }
    }
    // The menu of a folded header: the action buttons one under the other in a panel below
    // "More", over the list. A press beside it, Escape, "More" again, another conversation or a
    // header wide enough for the buttons closes it.
    Item {
        id: more_menu
        objectName: "HeaderMoreMenu"
        property bool open: false
        readonly property bool shown: open && header_row.fold
        // Escape closes the menu first (WindowKeys.layer).
        readonly property var window: Window.window
        function close() {
            const inside = menu_panel.holds_focus();
            open = false;
            if (inside) more_button.forceActiveFocus(Qt.OtherFocusReason);
        }
        //! Opened from the keyboard, the first button of the menu takes it.
        function toggle(by_keyboard) {
            open = !open;
            if (!open || !by_keyboard) return;
            const slots = actions.children;
            for (let i = 0; i < slots.length; ++i) {
                const c = slots[i];
                if (c.active && c.item && c.item.activeFocusOnTab) {
                    c.item.forceActiveFocus(Qt.TabFocusReason);
                    return;
                }
            }
        }
        onShownChanged: {
            if (shown) WindowKeys.layer = more_menu;
            else if (WindowKeys.layer === more_menu) WindowKeys.layer = null;
        }
        Component.onDestruction: if (WindowKeys.layer === more_menu) WindowKeys.layer = null
        Connections {
            target: view
            function onConversation_idChanged() { more_menu.open = false; }
        }

        anchors.fill: parent
        z: 2
        visible: shown

        MouseArea {
            objectName: "HeaderMoreBackdrop"
            anchors.fill: parent
            onPressed: more_menu.open = false
        }
        Rectangle {
            id: menu_panel
            objectName: "HeaderMoreMenuPanel"
            function holds_focus() {
                for (let p = more_menu.window ? more_menu.window.activeFocusItem : null; p; p = p.parent)
                    if (p === menu_panel) return true;
                return false;
            }
            // Its right edge under the right edge of "More", inside the view.
            x: Math.max(8, Math.min(header_right.x + more_button.x + more_button.width, view.width - 8) - width)
            y: header.height - 4
            width: menu_column.width + 16
            height: menu_column.height + 16
            color: Theme.floating
            border.width: 1
            border.color: Theme.border_strong
            radius: UiScale.radius_8
            // A press on the panel between the buttons keeps it open.
            MouseArea { anchors.fill: parent }
            Item {
                id: menu_column
                x: 8
                y: 8
                width: actions.width
                height: actions.height
            }
        }
    }
}
