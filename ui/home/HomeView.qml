import QtQuick
import Quorvane

// The signed-in home: the server rail, the sidebar column and the chat area, side by side. Each
// part's inputs are the window's properties of the same names, and each part's callbacks go to
// the window's callbacks.
Item {
    id: home
    // The main window interface, handed over by the window.
    required property MainWindow window_interface
    readonly property MainWindow b: window_interface

    // The call, when there is one, opens across the top; everything else moves down under it.
    CallBand {
        id: call_band
        objectName: "CallBand"
        width: home.width
        // The enlarged stream takes the message list's room and no more: the chat area keeps its
        // header and composer, and the rail stays in the window.
        room: Math.max(home.height - status_line.height - chat.least_height, 0)
        call: home.b.call
    }

    // While the connection is down, its status takes a strip at the top and the parts move down.
    Loader {
        id: status_line
        objectName: "ConnectionStatusLine"
        active: b ? b.connection_lost : false
        visible: active
        y: call_band.height
        width: home.width
        height: active ? 28 : 0
        sourceComponent: ConnectionStatusLine { text: home.b ? home.b.connection_status : "" }
    }
    readonly property real parts_top: status_line.y + status_line.height

    ServerRail {
        id: rail
        objectName: "ServerRail"
        x: 0
        y: home.parts_top
        height: home.height - y
        home_sidebar_visible: b ? b.home_sidebar_visible : false
        add_server_open: b ? b.add_server_open : false
        section_is_friends: b ? b.section_is_friends : false
        section_is_invites: b ? b.section_is_invites : false
        section_is_admin: b ? b.section_is_admin : false
        admin_available: b ? b.admin_available : false
        direct_unread_total: b ? b.direct_unread_total : 0
        friends_online_count: b ? b.friends_online_count : 0
        incoming_request_count: b ? b.incoming_request_count : 0
        servers: b ? b.servers : null
        onHome_clicked: b.show_direct_messages()
        onServer_clicked: (id) => b.select_server(id)
        onAdd_server_clicked: b.open_add_server()
        onFriends_clicked: b.show_friends_section()
        onRequests_clicked: b.show_invites_section()
        onAdmin_clicked: b.show_admin_section()
    }

    DirectMessageSidebar {
        id: sidebar
        objectName: "DirectMessageSidebar"
        x: rail.width
        y: home.parts_top
        height: home.height - y
        section: b ? b.section : 0
        section_title: b ? b.section_title : "Direct"
        server_selected: b ? b.server_selected : false
        sidebar_width: b ? b.sidebar_width : 320
        server_name: b ? b.server_name : ""
        server_can_manage: b ? b.server_can_manage : false
        conversations: b ? b.conversations : null
        group_create_open: b ? b.group_create_open : false
        group_name: b ? b.group_name : ""
        group_pick_friends: b ? b.group_pick_friends : null
        group_create_error: b ? b.group_create_error : ""
        server_subtitle: b ? b.server_subtitle : ""
        server_invite_code: b ? b.server_invite_code : ""
        server_description: b ? b.server_description : ""
        can_manage_channels: b ? b.can_manage_channels : false
        text_channels: b ? b.text_channels : null
        voice_channels: b ? b.voice_channels : null
        own_display_name: b ? b.own_display_name : ""
        own_initial: b ? b.own_initial : ""
        own_color: b ? b.own_color : Theme.accent
        own_avatar: b ? b.own_avatar : ""
        home_presence_label: b ? b.home_presence_label : "Online"
        home_presence_status: b ? b.home_presence_status : "online"
        own_badge: b ? b.own_badge : ""
        own_badge_color: b ? b.own_badge_color : Theme.transparent
        own_badge_text_color: b ? b.own_badge_text_color : Theme.transparent
        mic_muted: b ? b.call.mic_muted : false
        deafened: b ? b.call.deafened : false
        onResize_started: b.set_call_toggle_off()
        onResize_moved: (x) => b.set_call_volume(x)
        onResize_finished: b.call_view_action2()
        onMic_button_clicked: b.call.call_view_action3()
        onDeafen_button_clicked: b.call.call_view_action5()
        onSettings_button_clicked: b.open_user_settings()
        onOpen_conversation: (id) => b.open_conversation(id)
        onToggle_group_create: b.toggle_group_create()
        onGroup_name_changed: (text) => b.group_name_changed(text)
        onToggle_group_member: (id) => b.toggle_group_member(id)
        onCreate_group: b.create_group()
        onSelect_channel: (id) => b.select_channel(id)
        onCopy_invite_link: (code) => b.copy_invite_link(code)
        onOpen_create_channel: b.open_create_channel()
        onOpen_server_settings: b.open_server_settings()
        people_search_query: b ? b.people_search_query : ""
        friend_request_note: b ? b.friend_request_note : ""
        friends_filter: b ? b.friends_filter : ""
        friends_tab: b ? b.friends_tab : 0
        social_counts_line: b ? b.social_counts_line : ""
        friend_request_status: b ? b.friend_request_status : ""
        people_search_results: b ? b.people_search_results : null
        friend_suggestions: b ? b.friend_suggestions : null
        friends: b ? b.friends : null
        blocked_users: b ? b.blocked_users : null
        block_confirm_user: b ? b.block_confirm_user : ""
        friend_request_pending: b ? b.friend_request_pending : false
        incoming_requests: b ? b.incoming_requests : null
        outgoing_requests: b ? b.outgoing_requests : null
        onPeople_search_changed: (text) => b.people_search_changed(text)
        onFriend_request_note_changed: (text) => b.friend_request_note_changed(text)
        onMain_view_input5_changed: (text) => b.main_view_input5_changed(text)
        onSend_friend_request: b.send_friend_request()
        onSet_friends_tab: (tab) => b.set_friends_tab(tab)
        onOpen_direct_message: (id) => b.open_direct_message(id)
        onCall_open_profile: (id) => b.call_open_profile(id)
        onRespond_friend_request: (request_id, user_id, accept) => b.respond_friend_request(request_id, user_id, accept)
        onSend_friend_request_to: (name) => b.send_friend_request_to(name)
        onAsk_block_user: (id) => b.ask_block_user(id)
        onBlock_user: (id) => b.block_user(id)
        onCancel_block_user: b.cancel_block_user()
        onToggle_favorite: (id) => b.toggle_favorite(id)
        onRemove_friend: (id) => b.remove_friend(id)
        onUnblock_user: (id) => b.unblock_user(id)
        onAccept_all_incoming: b.accept_all_incoming()
        onDecline_all_incoming: b.decline_all_incoming()
        onCancel_friend_request: (id) => b.cancel_friend_request(id)
    }

    ChatArea {
        id: chat
        objectName: "ChatArea"
        x: sidebar.x + sidebar.width
        width: Math.max(home.width - x - members.column_width, 0)
        y: home.parts_top
        height: home.height - y
        conversation: home.b.conversation
        call: home.b.call
        onCall_view_action1: home.b.call_view_action1()
    }

    // The member column at the right edge, while a server is selected.
    Loader {
        id: members
        objectName: "MemberPanelHost"
        // The dock's own width: 4 for the handle, then the rail or the panel.
        readonly property real column_width: active && item ? item.implicitWidth : 0
        active: b ? b.server_selected : false
        visible: active
        x: home.width - column_width
        y: home.parts_top
        height: home.height - y
        sourceComponent: MemberPanelDock {
            height: members.height
            online_members: home.b ? home.b.members_online : null
            offline_members: home.b ? home.b.members_offline : null
            bot_members: home.b ? home.b.members_bots : null
            member_list_online_count: home.b ? home.b.members_online_count : 0
            member_list_total_count: home.b ? home.b.member_count : 0
            member_list_collapsed: home.b ? home.b.members_panel_collapsed : true
            member_panel_width: home.b ? home.b.members_panel_width : 220
            onResize_started: home.b.set_call_toggle_on()
            onResized: (x) => home.b.call_set_call_volume(x)
            onResize_ended: home.b.call_call_view_action2()
            onToggle_requested: home.b.call_view_action1()
            onOpen_member_profile: (user_id) => home.b.call_open_profile(user_id)
        }
    }

    // The staff console covers the whole home view while the Admin section is chosen, and only
    // for an account the rail offers it to.
    Loader {
        objectName: "AdminConsole"
        active: b ? b.section_is_admin && b.admin_available : false
        visible: active
        width: home.width
        height: home.height
        z: 1
        sourceComponent: AdminConsoleWindow {
            admin_total_users: home.b ? home.b.admin_total_users : 0
            admin_online_users: home.b ? home.b.admin_online_users : 0
            admin_staff_users: home.b ? home.b.admin_staff_users : 0
            admin_banned_users: home.b ? home.b.admin_banned_users : 0
            admin_bot_users: home.b ? home.b.admin_bot_users : 0
            admin_server_count: home.b ? home.b.admin_server_count : 0
            reports: home.b ? home.b.reports : null
            admin_report_status: home.b ? home.b.admin_report_status : "pending"
            admin_reports_error: home.b ? home.b.admin_reports_error : ""
            admin_action_status: home.b ? home.b.admin_action_status : ""
            admin_users: home.b ? home.b.admin_users : null
            admin_user_detail: home.b ? home.b.admin_user_detail : ({})
            admin_detail_rank_locked: home.b ? home.b.admin_detail_rank_locked : false
            own_is_staff: home.b ? home.b.own_is_staff : false
            admin_user_search: home.b ? home.b.admin_user_search : ""
            admin_reason_text: home.b ? home.b.admin_reason_text : ""
            admin_custom_days_text: home.b ? home.b.admin_custom_days_text : ""
            onAdmin_show_direct_section: home.b.admin_show_direct_section()
            onAdmin_action1: (status) => home.b.admin_action1(status)
            onResolve_report: (id, status) => home.b.resolve_report(id, status)
            onAdmin_input1_changed: (text) => home.b.admin_input1_changed(text)
            onAdmin_input2_changed: (text) => home.b.admin_input2_changed(text)
            onAdmin_input3_changed: (text) => home.b.admin_input3_changed(text)
            onOpen_admin_user: (id) => home.b.open_admin_user(id)
            onAdmin_set_role: (id, role) => home.b.admin_set_role(id, role)
            onAdmin_admin_set_banned: (id, hours) => home.b.admin_admin_set_banned(id, hours)
            onAdmin_admin_set_banned_2: (id) => home.b.admin_admin_set_banned_2(id)
            onAdmin_admin_set_muted: (id, hours) => home.b.admin_admin_set_muted(id, hours)
            onAdmin_admin_set_muted_2: (id) => home.b.admin_admin_set_muted_2(id)
            onAdmin_action2: (id) => home.b.admin_action2(id)
            onAdmin_action3: (id) => home.b.admin_action3(id)
            onAdmin_action4: home.b.admin_action4()
        }
    }

    // The label of the hovered rail button, last so that it lies above everything. It is placed
    // in the rail's frame, so it follows the rail down when something takes room above it.
    Loader {
        objectName: "RailTooltip"
        active: rail.hover_text.length > 0
        visible: active
        x: 80
        y: rail.y + rail.hover_y + 11
        sourceComponent: RailTooltip { text: rail.hover_text }
    }
}
