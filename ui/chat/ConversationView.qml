import QtQuick
import Quorvane

// The open conversation or channel: the header strip with its actions, the voice-volume slot,
// the message list and the composer box, each a part of its own. Every value is read from the
// conversation area of the window interface, and the call area's for the call and the voice
// room; what the chat area keeps of its own (the mention list's row, the volume burst, the
// member column's switch) comes in as a property and goes back as a signal.
Item {
    id: view
    required property ConversationArea conversation
    required property CallArea call
    //! The highlighted row of the mention list.
    property int mention_selection: 0
    signal mention_moved(int row)
    signal peer_volume_moved(string user_id, real value)
    signal toggle_members()

    opacity: 0
    // An opened conversation or channel is written in at once: the composer has the keyboard
    // when the view comes and whenever another conversation opens in it.
    readonly property string conversation_id: conversation.chat_conversation_id
    onConversation_idChanged: if (conversation_id !== "") composer.take_focus()
    Component.onCompleted: {
        opacity = 1;
        composer.take_focus();
    }
    Behavior on opacity { NumberAnimation { duration: 140 } }

    // The least height the view needs: the header, the voice panel, the composer and the list at
    // its smallest. Whatever takes room above the chat area leaves it this much.
    readonly property real least_height: header.height + (volume_panel.visible ? volume_panel.height : 0)
                                         + list_area.least_height + composer.height

    ModelCount { id: voice_peer_count; model: view.conversation.voice_participants }

    ConversationHeader {
        id: header
        width: view.width
        z: 1
        conversation: view.conversation
        call: view.call
        actions_width: folding_actions.natural_width
        menu_shown: more_menu.shown
        onMore_clicked: (by_keyboard) => more_menu.toggle(by_keyboard)
        onToggle_members: view.toggle_members()
    }
    HeaderActions {
        id: folding_actions
        parent: header.fold ? more_menu.column : header.actions_slot
        folded: header.fold
        conversation: view.conversation
        // The menu's frame and margins.
        note_room: Math.max(view.width - 48, 40)
        onChosen: more_menu.close()
    }

    Column {
        id: body
        y: header.height
        width: view.width

        SlotLoader {
            id: volume_panel
            objectName: "VoiceVolumePanel"
            active: view.conversation.chat_voice_joined && voice_peer_count.count > 0
            width: view.width
            sourceComponent: VoiceVolumePanel {
                conversation: view.conversation
                onPeer_volume_moved: (user_id, value) => view.peer_volume_moved(user_id, value)
            }
        }
        MessageListArea {
            id: list_area
            conversation: view.conversation
            width: view.width
            height: Math.max(view.height - header.height - composer.height
                             - (volume_panel.visible ? volume_panel.height : 0), least_height)
        }
        ComposerBox {
            id: composer
            conversation: view.conversation
            width: view.width
            mention_selection: view.mention_selection
            onMention_moved: (row) => view.mention_moved(row)
            onPage_pressed: (direction) => list_area.page(direction)
        }
    }
    HeaderMoreMenu {
        id: more_menu
        anchors.fill: parent
        z: 2
        actions: folding_actions
        fold: header.fold
        anchor_right: header.more_right
        panel_top: header.band_height - 4
        more_button: header.more_button
        conversation_id: view.conversation_id
    }
}
