import QtQuick

// The region right of the sidebars: the welcome pane while nothing is open, else the open
// conversation or channel. Every value the conversation view shows enters here, and every
// action it takes leaves here as a callback of the same name on the window.
Item {
    id: area
    // Open view and header identity.
    property bool chat_visible: false
    property string chat_conversation_id: ""
    property bool chat_is_direct: false
    property bool chat_is_channel: false
    property bool chat_is_voice_or_group: false
    property bool chat_peer_not_friend: false
    property string chat_title: ""
    property string chat_peer_initial: ""
    property color chat_peer_color: Theme.accent
    property string chat_peer_avatar: ""
    property bool chat_peer_online: false
    property bool chat_channel_muted: false
    // Secure channel and keys.
    property bool chat_link_ready: false
    property string chat_security_line: ""
    property string chat_safety_number: ""
    property string chat_key_state: ""
    // History.
    property bool chat_store_on: true
    property bool chat_store_allowed: true
    property string chat_disappear_label: ""
    property bool chat_clearing: false
    property bool chat_wipe_prompt: false
    // Calls and voice.
    property bool chat_can_call: false
    property bool chat_voice_joined: false
    property string voice_status: ""
    property string voice_participant_names: ""
    property var voice_participants: null
    // Messages.
    property var messages: null
    property bool chat_messages_loading: false
    property string typing_line: ""
    property var quick_reactions: null
    property int chat_scroll_request: 0
    // Composer.
    property string composer_text: ""
    property string composer_placeholder: ""
    property string composer_send_label: "Send"
    property bool composer_enabled: true
    property bool composer_editing: false
    property bool composer_replying: false
    property string composer_reply_line: ""
    property bool composer_image_pending: false
    property string composer_image: ""
    property int composer_voice_note_ms: -1
    property string chat_error: ""
    property string composer_link_status: ""
    property var composer_suggestions: null
    property bool chat_recording: false

    //! A length as the composer shows it: minutes, then two digits of seconds ("0:07", "12:30").
    function clock(ms) {
        const seconds = Math.max(0, Math.floor(ms / 1000));
        const rest = seconds % 60;
        return Math.floor(seconds / 60) + ":" + (rest < 10 ? "0" : "") + rest;
    }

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
        onTriggered: area.set_peer_volume(area.volume_peer, area.volume_level)
    }

    signal submit_composer()
    signal pick_attachment_image()
    signal main_view_blocking_action1()
    signal main_view_blocking_action2()
    signal main_view_input1_changed(string text)
    signal main_view_input2_changed(string text)
    signal main_view_input3_changed(string text)
    signal main_view_input4_changed(string text)
    signal main_view_input6_changed(string text)
    signal main_view_action1(string unused)
    signal main_view_action2()
    signal main_view_action3()
    signal main_view_action4()
    signal main_view_action5()
    signal main_view_action6()
    signal main_view_action7()
    signal copy_text(string text)
    signal delete_message(string message_id)
    signal purge_message(string message_id)
    signal message_menu_action(string message_id, string text, bool encrypted)
    signal message_action3(string message_id, string author_name, string text)
    signal toggle_reaction(string message_id, string emoji)
    signal report_message(string message_id, string text, string reason)
    signal clear_chat()
    signal toggle_conversation_store()
    signal toggle_channel_mute()
    signal start_call()
    signal call_view_action1()
    signal join_voice()
    signal leave_voice()
    signal set_peer_volume(string user_id, real volume)
    signal close_overlay()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Loader {
        objectName: "WelcomePane"
        active: !area.chat_visible
        visible: active
        anchors.fill: parent
        sourceComponent: WelcomePane {}
    }
    // What the open conversation needs at least (its header, composer and the smallest list);
    // without one, as much as an empty conversation would.
    readonly property real least_height: conversation.item ? conversation.item.least_height : 48 + 50 + 64
    Loader {
        id: conversation
        objectName: "ConversationView"
        active: area.chat_visible
        visible: active
        anchors.fill: parent
        sourceComponent: ConversationView { chat: area }
    }
}
