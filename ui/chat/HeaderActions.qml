import QtQuick
import Quorvane

// The header's actions that give way when the row is short: the channel's mute switch, the
// disappearing timer, the storage switch, the clear-history flow and the voice room's notes.
// They stand side by side in the header row while it has room (`folded` false), else one under
// the other in the menu that "More" opens; the same buttons either way. A button that does what
// it says tells `chosen`, so a menu they stand in closes; "Clear" does not, as its question is
// answered in the same place.
Grid {
    id: actions
    objectName: "HeaderActions"
    required property ConversationArea conversation
    property bool folded: false
    //! The widest a voice note may be: in the menu, the view less the menu's frame and margins.
    property real note_room: Infinity
    signal chosen()

    readonly property bool is_channel: conversation.chat_is_channel
    readonly property bool voice_room: conversation.chat_is_voice_or_group
    readonly property bool in_voice_room: conversation.chat_voice_joined
    readonly property bool clearing: conversation.chat_clearing
    readonly property bool wipe_prompt: conversation.chat_wipe_prompt
    readonly property bool muted: conversation.chat_channel_muted
    readonly property bool store_on: conversation.chat_store_on
    readonly property string voice_status: conversation.voice_status
    readonly property string voice_names: conversation.voice_participant_names

    //! As wide as the present parts side by side, 10 apart, whether or not they stand so now.
    readonly property real natural_width: {
        let w = 0;
        let n = 0;
        // By the slots' own rules: folded in a closed menu, none of them is visible.
        for (let i = 0; i < children.length; ++i) {
            const c = children[i];
            if (!c.active || !c.item) continue;
            w += c.item.width;
            ++n;
        }
        return n > 0 ? w + (n - 1) * 10 : 0;
    }
    //! Gives the keyboard to the first button; false when there is none.
    function focus_first() {
        for (let i = 0; i < children.length; ++i) {
            const c = children[i];
            if (c.active && c.item && c.item.activeFocusOnTab) {
                c.item.forceActiveFocus(Qt.TabFocusReason);
                return true;
            }
        }
        return false;
    }

    columns: folded ? 1 : 64
    columnSpacing: 10
    rowSpacing: 6

    SlotLoader {
        objectName: "MuteChannelButton"
        active: actions.is_channel
        sourceComponent: FrameButton {
            label: actions.muted ? "Unmute" : "Mute"
            active: actions.muted
            onClicked: {
                actions.conversation.toggle_channel_mute();
                actions.chosen();
            }
        }
    }
    SlotLoader {
        objectName: "DisappearTimerButton"
        active: !actions.is_channel
        sourceComponent: FrameButton {
            label: actions.conversation.chat_disappear_label
            onClicked: {
                actions.conversation.step_disappearing_time();
                actions.chosen();
            }
        }
    }
    SlotLoader {
        objectName: "StoreToggleButton"
        active: !actions.is_channel
        sourceComponent: FrameButton {
            label: actions.store_on ? "Store: ON" : "Store: OFF"
            active: actions.store_on
            onClicked: {
                actions.conversation.toggle_conversation_store();
                actions.chosen();
            }
        }
    }
    SlotLoader {
        objectName: "EphemeralMark"
        active: !actions.is_channel && !(actions.conversation.chat_store_allowed)
        sourceComponent: HeaderNote { text: "ephemeral"; size: Theme.font_10; color: Theme.warning }
    }
    SlotLoader {
        objectName: "ClearingText"
        active: !actions.is_channel && actions.clearing
        sourceComponent: HeaderNote { text: "Clearing…"; size: Theme.font_12 }
    }
    SlotLoader {
        objectName: "WipePrompt"
        active: !actions.is_channel && !actions.clearing && actions.wipe_prompt
        sourceComponent: HeaderNote { text: "Wipe?"; color: Theme.warning }
    }
    SlotLoader {
        objectName: "WipeYesButton"
        active: !actions.is_channel && !actions.clearing && actions.wipe_prompt
        sourceComponent: FrameButton {
            label: "Yes"
            onClicked: {
                actions.conversation.clear_chat();
                actions.chosen();
            }
        }
    }
    SlotLoader {
        objectName: "WipeNoButton"
        active: !actions.is_channel && !actions.clearing && actions.wipe_prompt
        // The same request as "Clear": it flips the state's confirmation flag.
        sourceComponent: FrameButton {
            label: "No"
            onClicked: {
                actions.conversation.toggle_clear_chat_confirm();
                actions.chosen();
            }
        }
    }
    SlotLoader {
        objectName: "ClearHistoryButton"
        active: !actions.is_channel && !actions.clearing && !actions.wipe_prompt
        sourceComponent: FrameButton {
            label: "Clear"
            onClicked: actions.conversation.toggle_clear_chat_confirm()
        }
    }
    // A long line or a full room's names are cut short: in the row they fold into the menu
    // first, and there they stay inside the view.
    SlotLoader {
        objectName: "ChatHeaderInfoA"
        active: actions.voice_room && actions.voice_status.length > 0
        sourceComponent: HeaderNote { text: actions.voice_status; max_width: actions.note_room }
    }
    SlotLoader {
        objectName: "ChatHeaderInfoB"
        active: actions.voice_room && actions.in_voice_room && actions.voice_names.length > 0
        sourceComponent: HeaderNote { text: "· " + actions.voice_names; max_width: actions.note_room }
    }
}
