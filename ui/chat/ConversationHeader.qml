import QtQuick
import Quorvane

// The conversation header strip: the avatar or "#", the title and its key marks on the left; on
// the right the actions that give way (`HeaderActions`, placed in `actions_slot` while they fit,
// else behind "More"), then the call and voice buttons, the pin and the members buttons. The
// call and voice buttons never fold and stand at a fixed distance from the right end, whatever
// the voice notes or the title hold, so they stay under the pointer. A direct conversation's
// key marks take a second line under the title where the first has no room for them whole.
Item {
    id: header
    required property ConversationArea conversation
    required property CallArea call
    //! The width the folding actions take in the row, whether or not they stand there now.
    required property real actions_width
    //! The menu of the folded actions is open: "More" shows it switched on.
    property bool menu_shown: false
    signal more_clicked(bool by_keyboard)
    signal toggle_members()

    readonly property bool fold: header_row.fold
    readonly property Item actions_slot: actions_cell
    readonly property Item more_button: more_cell
    //! The right edge of "More" in the header, where its menu hangs.
    readonly property real more_right: header_right.x + more_cell.x + more_cell.width

    readonly property bool no_peer: conversation.chat_peer_not_friend
    readonly property bool is_direct: conversation.chat_is_direct
    readonly property bool is_channel: conversation.chat_is_channel
    readonly property bool voice_room: conversation.chat_is_voice_or_group
    readonly property bool in_voice_room: conversation.chat_voice_joined
    readonly property bool has_safety_number: is_direct && conversation.chat_safety_number.length > 0
    readonly property string key_state: conversation.chat_key_state

    //! The height of the first line's band, where the buttons and the menu's top are.
    readonly property real band_height: 48
    //! The top of the second line: the secure pill, the safety number and Verify when the first
    //! line has no room for them.
    readonly property real second_line_y: 9 + 30 + 4
    readonly property bool two_lines: header_row.two_lines
    height: two_lines ? second_line_y + 30 + 9 : band_height

    // A closed circle of four cubic quarter arcs, as path text.
    function circle(cx, cy, r) {
        const k = 0.5523 * r;
        return "M" + (cx + r) + " " + cy
            + " C" + (cx + r) + " " + (cy + k) + " " + (cx + k) + " " + (cy + r) + " " + cx + " " + (cy + r)
            + " C" + (cx - k) + " " + (cy + r) + " " + (cx - r) + " " + (cy + k) + " " + (cx - r) + " " + cy
            + " C" + (cx - r) + " " + (cy - k) + " " + (cx - k) + " " + (cy - r) + " " + cx + " " + (cy - r)
            + " C" + (cx + k) + " " + (cy - r) + " " + (cx + r) + " " + (cy - k) + " " + (cx + r) + " " + cy + " Z ";
    }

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
    // packed against the right end. The peer's name, the secure pill and the safety number keep
    // their whole widths first: when the row is short the folding actions go into the "More"
    // menu, and when it is still short the pill, the number, the marks and Verify move to a
    // second line under the title. Only past that (a window narrower than its minimum, or a
    // changed key's pill and Re-verify beside them) the pill and then the number are cut, and
    // last the title.
    Item {
        id: header_row
        objectName: "HeaderRow"
        width: header.width
        height: header.height
        clip: true

        // Natural widths, measured whether or not the actions are folded.
        readonly property real room: header.width - 16 - 12
        readonly property real lead_width: header_lead.width > 0 ? header_lead.width + 10 : 0
        readonly property real title_natural: title.implicitWidth
        readonly property real pill_natural: pill_slot.item ? pill_slot.item.natural_width : 0
        readonly property real number_natural: number_slot.item ? number_slot.item.implicitWidth : 0
        readonly property real pill_floor: Math.min(pill_natural, 80)
        // The marks and the Verify button keep their widths; the gaps of every present cell.
        readonly property real tail_fixed: {
            let w = 0;
            for (const slot of [verified_slot, changed_slot, verify_slot])
                if (slot.active && slot.item) w += slot.item.width + 10;
            if (pill_slot.active) w += 10;
            if (number_slot.active) w += 10;
            return w;
        }
        readonly property real tail_natural: tail_fixed + pill_natural + number_natural
        readonly property real actions_natural: header.actions_width
        // The buttons that never fold, each with its gap.
        readonly property real fixed_width: {
            let w = pin_button.width + 10 + members_button.width;
            for (const slot of [call_slot, voice_slot])
                if (slot.active && slot.item) w += slot.item.width + 10;
            return w;
        }
        // Everything on one line at its own width, with the actions in the row or in the menu.
        readonly property real one_line: lead_width + title_natural + tail_natural + 20 + fixed_width
        // A direct conversation folds whenever its line is short; a title alone folds the
        // actions where that shows it whole, else only once it is down to its first 120 pixels.
        readonly property real title_floor: Math.min(title_natural, 120)
        readonly property bool fold: actions_natural > 0 && one_line + actions_natural + 10 > room
            && (tail_natural > 0 || one_line + more_cell.width + 10 <= room
                || one_line - title_natural + title_floor + actions_natural + 10 > room)
        readonly property bool two_lines: tail_natural > 0 && one_line + (fold ? more_cell.width + 10 : 0) > room
        readonly property real right_width: (fold ? more_cell.width + 10 : (actions_natural > 0 ? actions_natural + 10 : 0))
                                            + fixed_width
        // What the title (and on one line its marks) has beside the buttons.
        readonly property real left_room: Math.max(room - lead_width - 20 - right_width, 0)
        readonly property real title_width: Math.min(title_natural, Math.max(left_room - (two_lines ? 0 : tail_natural), 0))
        // What the pill and the safety number share: the rest of the line, or the second line
        // from under the title to the right end. The pill gives way before the number.
        readonly property real tail_x: two_lines ? title.x : title.x + title.width + 10
        readonly property real cut_room: Math.max(two_lines ? header.width - 12 - tail_x - tail_fixed + 10
                                                            : left_room - title_width - tail_fixed, 0)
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
                active: !header.no_peer
                visible: active
                sourceComponent: Avatar {
                    color: header.conversation.chat_peer_color
                    initial: header.conversation.chat_peer_initial
                    image: header.conversation.chat_peer_avatar
                    show_status: true
                    online: header.conversation.chat_peer_online
                }
            }
            // The hash mark names server channels only; a group has neither mark nor avatar.
            SlotLoader {
                objectName: "HeaderHashMark"
                active: header.is_channel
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
            text: header.conversation.chat_title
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
            x: header_row.tail_x
            y: header_row.two_lines ? header.second_line_y : 9
            spacing: 10
            SlotLoader {
                id: pill_slot
                objectName: "SecureChannelPill"
                active: header.is_direct
                sourceComponent: KeyStatePill {
                    text: header.conversation.chat_security_line
                    warning: !(header.conversation.chat_link_ready)
                    max_width: header_row.pill_width
                }
            }
            SlotLoader {
                id: number_slot
                objectName: "SafetyNumberText"
                active: header.has_safety_number
                sourceComponent: HeaderNote {
                    text: "Safety code " + (header.conversation.chat_safety_number)
                    width: Math.min(implicitWidth, header_row.number_width)
                    elide: Text.ElideRight
                }
            }
            SlotLoader {
                id: verified_slot
                objectName: "KeyVerifiedMark"
                active: header.has_safety_number && header.key_state === "verified"
                sourceComponent: HeaderNote { text: "✓ Verified"; color: Theme.success }
            }
            SlotLoader {
                id: changed_slot
                objectName: "KeyChangedMark"
                // A changed key shows with or without a live link: it is refused until compared.
                active: header.is_direct && header.key_state === "changed"
                sourceComponent: KeyStatePill { text: "⚠ Key changed — re-verify"; warning: true }
            }
            SlotLoader {
                id: verify_slot
                objectName: "VerifyKeyButton"
                active: (header.has_safety_number && header.key_state !== "verified") || (header.is_direct && header.key_state === "changed")
                sourceComponent: FrameButton {
                    label: header.key_state === "changed" ? "Re-verify" : "Verify"
                    onClicked: header.conversation.mark_peer_key_verified()
                }
            }
        }

        Row {
            id: header_right
            // Against the right end while the spacer has room; else right after the marks, past
            // the spacer's empty cell and its two gaps.
            readonly property real left_end: title_tail.width > 0 && !header_row.two_lines
                                             ? title_tail.x + title_tail.width : title.x + title.width
            x: Math.max(header.width - 12 - width, left_end + 20)
            y: 9
            height: 30
            spacing: 10

            // The folding actions stand here while they fit; folded, they are in the menu.
            Item {
                id: actions_cell
                objectName: "HeaderActionsSlot"
                visible: !header_row.fold && header_row.actions_natural > 0
                width: visible ? header_row.actions_natural : 0
                height: 30
            }
            FrameButton {
                id: more_cell
                objectName: "HeaderMoreButton"
                visible: header_row.fold
                label: "•••"
                accessible_name: "More actions"
                active: header.menu_shown
                onClicked: header.more_clicked(activeFocus)
            }
            SlotLoader {
                id: call_slot
                objectName: "CallButton"
                active: header.conversation.chat_can_call
                sourceComponent: FrameButton {
                    label: "Call"
                    active: true
                    onClicked: header.call.start_call()
                }
            }
            SlotLoader {
                id: voice_slot
                objectName: "VoiceJoinButton"
                active: header.voice_room
                sourceComponent: FrameButton {
                    label: header.in_voice_room ? "Leave voice" : "Join voice"
                    active: true
                    // Decided at the click from the same flag as the label, so it does what it reads.
                    onClicked: {
                        if (header.in_voice_room) header.call.leave_voice();
                        else header.call.join_voice();
                    }
                }
            }
            IconButton {
                id: pin_button
                objectName: "PinButton"
                accessible_name: "Pinned messages"
                icon_size: 16
                icon_path: "M16 9 L16 4 L17 4 L17 2 L7 2 L7 4 L8 4 L8 9 C8 10.7 6.7 12 5 12 L5 14 L11 14 L11 21 "
                           + "L12 22 L13 21 L13 14 L19 14 L19 12 C17.3 12 16 10.7 16 9 Z"
                onClicked: header.conversation.toggle_pinned_messages()
            }
            IconButton {
                id: members_button
                objectName: "MembersButton"
                accessible_name: "Members"
                icon_size: 18
                icon_path: header.circle(16, 8, 3) + header.circle(8, 8, 3)
                           + "M8 13 C5.7 13 1 14.2 1 16.5 L1 19 L15 19 L15 16.5 C15 14.2 10.3 13 8 13 Z "
                           + "M16 13 C15.7 13 15.4 13 15 13.1 C16.2 13.9 17 15.1 17 16.5 L17 19 L23 19 L23 16.5 "
                           + "C23 14.2 18.3 13 16 13 Z"
                onClicked: header.toggle_members()
            }
        }
    }
}
