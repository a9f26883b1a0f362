import QtQuick
import Quorvane

// The region right of the sidebars: the welcome pane while nothing is open, else the open
// conversation or channel, which reads the conversation and call areas of the window interface
// and calls their callbacks. The chat area keeps what belongs to no area: the mention list's
// highlighted row and the burst of volume moves.
Item {
    id: area
    //! The conversation area of the window interface.
    required property ConversationArea conversation
    //! The call area: the header's call button, the voice room's join and volumes.
    required property CallArea call

    // The highlighted row of the mention list, moved only by the composer's Up and Down keys: a
    // shorter list may leave it past the last row, which Enter then takes.
    property int mention_selection: 0

    // A burst of volume-slider moves becomes one report, `volume_delay` ms after the last move.
    property string volume_peer: ""
    property real volume_level: 0
    property int volume_edit_count: 0
    property int volume_delay: 400
    function peer_volume_moved(user_id, value) {
        volume_peer = user_id;
        volume_level = value;
        volume_edit_count = Math.min(volume_edit_count + 1, 2147483647);
        volume_timer.restart();
    }
    Timer {
        id: volume_timer
        interval: area.volume_delay
        repeat: false
        onTriggered: area.call.set_peer_volume(area.volume_peer, area.volume_level)
    }

    //! The header's switch of the member column.
    signal toggle_members_panel()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Loader {
        objectName: "WelcomePane"
        active: !area.conversation.chat_visible
        visible: active
        anchors.fill: parent
        sourceComponent: WelcomePane {}
    }
    // What the open conversation needs at least (its header, composer and the smallest list);
    // without one, as much as an empty conversation would.
    readonly property real least_height: view_slot.item ? view_slot.item.least_height : 48 + 50 + 64
    Loader {
        id: view_slot
        objectName: "ConversationView"
        active: area.conversation.chat_visible
        visible: active
        anchors.fill: parent
        sourceComponent: ConversationView {
            conversation: area.conversation
            call: area.call
            mention_selection: area.mention_selection
            onMention_moved: (row) => area.mention_selection = row
            onPeer_volume_moved: (user_id, value) => area.peer_volume_moved(user_id, value)
            onToggle_members: area.toggle_members_panel()
        }
    }
}
