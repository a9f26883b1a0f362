import QtQuick

// The home view's second column: a header, the one body the rail's section picks, the user panel,
// and a drag handle on the right edge that resizes the column.
Item {
    id: sidebar
    // Section and header.
    property int section: 0
    property string section_title: "Direct"
    property bool server_selected: false
    property real sidebar_width: 320
    property string server_name: ""
    property bool server_can_manage: false
    // The direct-message list and its new-group form.
    property var conversations: null
    property bool group_create_open: false
    property string group_name: ""
    property var group_pick_friends: null
    property string group_create_error: ""
    // The selected server's channel column.
    property string server_subtitle: ""
    property string server_invite_code: ""
    property string server_description: ""
    property bool can_manage_channels: false
    property var text_channels: null
    property var voice_channels: null
    // Each channel group's fold outlives the column, so switching servers keeps it.
    property bool text_channels_collapsed: false
    property bool voice_channels_collapsed: false
    // The user panel.
    property string own_display_name: ""
    property string own_initial: ""
    property color own_color: Theme.accent
    property string own_avatar: ""
    property string home_presence_label: "Online"
    property string home_presence_status: "online"
    property string own_badge: ""
    property color own_badge_color: Theme.transparent
    property color own_badge_text_color: Theme.transparent
    property bool mic_muted: false
    property bool deafened: false
    // The Friends and Invites bodies.
    property string people_search_query: ""
    property string friend_request_note: ""
    property string friends_filter: ""
    property int friends_tab: 0
    property string social_counts_line: ""
    property string friend_request_status: ""
    property var people_search_results: null
    property var friend_suggestions: null
    property var friends: null
    property var blocked_users: null
    property string block_confirm_user: ""
    property bool friend_request_pending: false
    property var incoming_requests: null
    property var outgoing_requests: null

    // x is the pointer's position in the window, so the width follows the pointer exactly even
    // though the handle itself moves with every new width.
    signal resize_started()
    signal resize_moved(real x)
    signal resize_finished()
    signal mic_button_clicked()
    signal deafen_button_clicked()
    signal settings_button_clicked()
    signal open_conversation(string conversation_id)
    signal toggle_group_create()
    signal group_name_changed(string text)
    signal toggle_group_member(string user_id)
    signal create_group()
    signal select_channel(string channel_id)
    signal copy_invite_link(string code)
    signal open_create_channel()
    signal open_server_settings()
    // The Friends and Invites bodies' actions, named as the window's callbacks they end in.
    signal people_search_changed(string text)
    signal friend_request_note_changed(string text)
    signal main_view_input5_changed(string text)
    signal send_friend_request()
    signal set_friends_tab(int tab)
    signal open_direct_message(string user_id)
    signal call_open_profile(string user_id)
    signal respond_friend_request(string request_id, string user_id, bool accept)
    signal send_friend_request_to(string username)
    signal ask_block_user(string user_id)
    signal block_user(string user_id)
    signal cancel_block_user()
    signal toggle_favorite(string user_id)
    signal remove_friend(string user_id)
    signal unblock_user(string user_id)
    signal accept_all_incoming()
    signal decline_all_incoming()
    signal cancel_friend_request(string request_id)

    readonly property bool server_shown: section === 3 && server_selected
    readonly property real body_height: Math.max(height - 112, 0)

    width: sidebar_width + 4
    implicitWidth: sidebar_width + 4
    implicitHeight: 112

    Rectangle {
        id: panel
        objectName: "SidebarPanel"
        x: 0
        y: 0
        width: sidebar.sidebar_width
        height: sidebar.height
        color: Theme.panel
        border.width: 1
        border.color: Theme.border

        Item {
            id: header
            width: panel.width
            height: 56

            Loader {
                objectName: "ServerHeaderRow"
                active: sidebar.server_shown
                visible: active
                sourceComponent: ServerHeaderRow {
                    sidebar_width: sidebar.sidebar_width
                    server_name: sidebar.server_name
                    server_can_manage: sidebar.server_can_manage
                    onOpen_server_settings: sidebar.open_server_settings()
                }
            }
            Loader {
                objectName: "SidebarTitleBlock"
                active: !sidebar.server_shown
                visible: active
                sourceComponent: SidebarTitleBlock {
                    sidebar_width: sidebar.sidebar_width
                    section_title: sidebar.section_title
                }
            }
            Rectangle {
                x: 0
                y: 55
                width: parent.width
                height: 1
                color: Theme.divider
            }
        }

        Item {
            id: body
            y: 56
            width: panel.width
            height: sidebar.body_height

            Loader {
                objectName: "ConversationScrollList"
                active: sidebar.section === 0
                visible: active
                width: body.width
                height: body.height
                sourceComponent: ConversationScrollList {
                    sidebar_width: sidebar.sidebar_width
                    conversations: sidebar.conversations
                    group_create_open: sidebar.group_create_open
                    group_name: sidebar.group_name
                    group_pick_friends: sidebar.group_pick_friends
                    group_create_error: sidebar.group_create_error
                    onOpen_conversation: (id) => sidebar.open_conversation(id)
                    onToggle_group_create: sidebar.toggle_group_create()
                    onGroup_name_changed: (text) => sidebar.group_name_changed(text)
                    onToggle_group_member: (id) => sidebar.toggle_group_member(id)
                    onCreate_group: sidebar.create_group()
                }
            }
            Loader {
                objectName: "ChannelSidebar"
                active: sidebar.server_shown
                visible: active
                width: body.width
                height: body.height
                sourceComponent: ChannelSidebar {
                    sidebar_width: sidebar.sidebar_width
                    server_name: sidebar.server_name
                    server_subtitle: sidebar.server_subtitle
                    server_can_manage: sidebar.server_can_manage
                    server_invite_code: sidebar.server_invite_code
                    can_manage_channels: sidebar.can_manage_channels
                    server_description: sidebar.server_description
                    text_channels: sidebar.text_channels
                    voice_channels: sidebar.voice_channels
                    text_channels_collapsed: sidebar.text_channels_collapsed
                    voice_channels_collapsed: sidebar.voice_channels_collapsed
                    onText_channels_collapsedChanged: sidebar.text_channels_collapsed = text_channels_collapsed
                    onVoice_channels_collapsedChanged: sidebar.voice_channels_collapsed = voice_channels_collapsed
                    onSelect_channel: (id) => sidebar.select_channel(id)
                    onCopy_invite_link: (code) => sidebar.copy_invite_link(code)
                    onOpen_create_channel: sidebar.open_create_channel()
                    onOpen_server_settings: sidebar.open_server_settings()
                }
            }
            Loader {
                objectName: "NoServerPlaceholder"
                active: sidebar.section === 3 && !sidebar.server_selected
                visible: active
                width: body.width
                height: body.height
                sourceComponent: NoServerPlaceholder {
                    sidebar_width: sidebar.sidebar_width
                }
            }
            Loader {
                objectName: "AdminConsoleNotice"
                active: sidebar.section === 4
                visible: active
                width: body.width
                height: body.height
                sourceComponent: AdminConsoleNotice {
                    sidebar_width: sidebar.sidebar_width
                }
            }
            Loader {
                objectName: "FriendsPanel"
                active: sidebar.section === 1
                visible: active
                width: body.width
                height: body.height
                sourceComponent: FriendsPanel {
                    sidebar_width: sidebar.sidebar_width
                    people_search_query: sidebar.people_search_query
                    friend_request_note: sidebar.friend_request_note
                    friends_filter: sidebar.friends_filter
                    friends_tab: sidebar.friends_tab
                    social_counts_line: sidebar.social_counts_line
                    friend_request_status: sidebar.friend_request_status
                    people_search_results: sidebar.people_search_results
                    friend_suggestions: sidebar.friend_suggestions
                    friends: sidebar.friends
                    blocked_users: sidebar.blocked_users
                    block_confirm_user: sidebar.block_confirm_user
                    friend_request_pending: sidebar.friend_request_pending
                    onPeople_search_changed: (text) => sidebar.people_search_changed(text)
                    onFriend_request_note_changed: (text) => sidebar.friend_request_note_changed(text)
                    onMain_view_input5_changed: (text) => sidebar.main_view_input5_changed(text)
                    onSend_friend_request: sidebar.send_friend_request()
                    onSet_friends_tab: (tab) => sidebar.set_friends_tab(tab)
                    onOpen_direct_message: (id) => sidebar.open_direct_message(id)
                    onCall_open_profile: (id) => sidebar.call_open_profile(id)
                    onRespond_friend_request: (request_id, user_id, accept) => sidebar.respond_friend_request(request_id, user_id, accept)
                    onSend_friend_request_to: (name) => sidebar.send_friend_request_to(name)
                    onAsk_block_user: (id) => sidebar.ask_block_user(id)
                    onBlock_user: (id) => sidebar.block_user(id)
                    onCancel_block_user: sidebar.cancel_block_user()
                    onToggle_favorite: (id) => sidebar.toggle_favorite(id)
                    onRemove_friend: (id) => sidebar.remove_friend(id)
                    onUnblock_user: (id) => sidebar.unblock_user(id)
                }
            }
            Loader {
                objectName: "FriendRequestsPanel"
                active: sidebar.section === 2
                visible: active
                width: body.width
                height: body.height
                sourceComponent: FriendRequestsPanel {
                    sidebar_width: sidebar.sidebar_width
                    incoming_requests: sidebar.incoming_requests
                    outgoing_requests: sidebar.outgoing_requests
                    block_confirm_user: sidebar.block_confirm_user
                    onAccept_all_incoming: sidebar.accept_all_incoming()
                    onDecline_all_incoming: sidebar.decline_all_incoming()
                    onRespond_friend_request: (request_id, user_id, accept) => sidebar.respond_friend_request(request_id, user_id, accept)
                    onCall_open_profile: (id) => sidebar.call_open_profile(id)
                    onAsk_block_user: (id) => sidebar.ask_block_user(id)
                    onBlock_user: (id) => sidebar.block_user(id)
                    onCancel_block_user: sidebar.cancel_block_user()
                    onCancel_friend_request: (id) => sidebar.cancel_friend_request(id)
                }
            }
        }

        UserPanel {
            y: sidebar.height - 56
            width: panel.width
            sidebar_width: sidebar.sidebar_width
            own_display_name: sidebar.own_display_name
            own_initial: sidebar.own_initial
            own_color: sidebar.own_color
            own_avatar: sidebar.own_avatar
            home_presence_label: sidebar.home_presence_label
            home_presence_status: sidebar.home_presence_status
            own_badge: sidebar.own_badge
            own_badge_color: sidebar.own_badge_color
            own_badge_text_color: sidebar.own_badge_text_color
            mic_muted: sidebar.mic_muted
            deafened: sidebar.deafened
            onMic_button_clicked: sidebar.mic_button_clicked()
            onDeafen_button_clicked: sidebar.deafen_button_clicked()
            onSettings_button_clicked: sidebar.settings_button_clicked()
        }
    }

    Rectangle {
        id: handle
        objectName: "SidebarDragHandle"
        x: sidebar.sidebar_width
        y: 0
        width: 4
        height: sidebar.height
        color: handle_area.containsMouse || handle_area.pressed ? Theme.border_strong : Theme.transparent
        Behavior on color { ColorAnimation { duration: 140 } }

        MouseArea {
            id: handle_area
            objectName: "SidebarDragArea"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            cursorShape: Qt.SplitHCursor
            onPressed: sidebar.resize_started()
            onPositionChanged: (mouse) => {
                if (pressed)
                    sidebar.resize_moved(mapToItem(null, mouse.x, mouse.y).x);
            }
            onReleased: sidebar.resize_finished()
            onCanceled: sidebar.resize_finished()
        }
    }
}
