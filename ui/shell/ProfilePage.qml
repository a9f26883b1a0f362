import QtQuick
import Quorvane

// A user's profile as a page of its own: a bar with "← Back" and the title, then the loading
// line, the error box or the profile card. The page keeps nothing: every value is a window
// property and every action a window callback; leaving is the application's decision.
Rectangle {
    id: page
    required property MainWindow window_interface
    readonly property MainWindow w: window_interface

    // What the card reads, each following its window property.
    readonly property bool loading: w ? w.profile_loading : false
    readonly property string error_text: w ? w.profile_error : ""
    readonly property string user_id: w ? w.profile_user_id : ""
    readonly property string username: w ? w.profile_username : ""
    readonly property string display_name: w ? w.profile_display_name : ""
    readonly property string initial: w ? w.profile_initial : ""
    readonly property color color_: w ? w.profile_color : Theme.accent
    readonly property var avatar: w ? w.profile_avatar : ""
    readonly property var banner: w ? w.profile_banner : ""
    readonly property bool has_banner: w ? w.profile_has_banner : false
    readonly property bool is_online: w ? w.profile_is_online : false
    readonly property bool is_idle: w ? w.profile_is_idle : false
    readonly property bool is_dnd: w ? w.profile_is_dnd : false
    readonly property string presence_label: w ? w.profile_presence_label : ""
    readonly property string status_message: w ? w.profile_status_message : ""
    readonly property string activity: w ? w.profile_activity : ""
    readonly property string activity_icon: w ? w.profile_activity_icon : ""
    readonly property string bio: w ? w.profile_bio : ""
    readonly property bool is_staff: w ? w.profile_is_staff : false
    readonly property bool is_friend: w ? w.profile_is_friend : false
    readonly property bool is_favorite: w ? w.profile_is_favorite : false
    readonly property string relation: w ? w.profile_relation : ""
    readonly property string request_id: w ? w.profile_request_id : ""
    readonly property bool friend_request_pending: w ? w.profile_friend_request_pending : false
    readonly property bool is_other: w ? w.profile_is_other : false
    readonly property bool is_blocked: w ? w.profile_is_blocked : false
    readonly property bool block_confirm: w ? w.profile_block_confirm : false
    readonly property bool can_support_dm: w ? w.profile_can_support_dm : false
    readonly property string mutual_servers_line: w ? w.profile_mutual_servers_line : ""
    readonly property bool has_server_role: w ? w.profile_has_server_role : false
    readonly property string server_role_title: w ? w.profile_server_role_title : ""
    readonly property bool member_is_owner: w ? w.profile_member_is_owner : false
    readonly property var member_roles: w ? w.profile_member_roles : null

    signal back()
    signal open_direct_message(string user_id)
    signal open_support_dm(string user_id)
    signal toggle_favorite(string user_id)
    signal send_friend_request(string username)
    signal respond_friend_request(string request_id)
    signal ask_block_user(string user_id)
    signal block_user(string user_id)
    signal cancel_block()
    signal unblock_user(string user_id)

    onBack: { if (w) w.profile_card_action(); }
    onOpen_direct_message: (id) => { if (w) w.profile_open_direct_message(id); }
    onOpen_support_dm: (id) => { if (w) w.open_support_dm(id); }
    onToggle_favorite: (id) => { if (w) w.profile_toggle_favorite(id); }
    onSend_friend_request: (name) => { if (w) w.profile_send_friend_request_to(name); }
    onRespond_friend_request: (id) => { if (w) w.profile_respond_friend_request(id); }
    onAsk_block_user: (id) => { if (w) w.profile_ask_block_user(id); }
    onBlock_user: (id) => { if (w) w.profile_block_user(id); }
    onCancel_block: { if (w) w.profile_cancel_block_user(); }
    onUnblock_user: (id) => { if (w) w.profile_unblock_user(id); }

    color: Theme.background

    Column {
        width: page.width
        height: page.height

        Item {
            objectName: "ProfileBar"
            width: page.width
            height: 56
            FilledButton {
                id: back_button
                objectName: "ProfileBackButton"
                x: 16 * UiScale.scale
                anchors.verticalCenter: parent.verticalCenter
                width: 90
                height: 34
                label: "\u2190 Back"
                onClicked: page.back()
            }
            Text {
                objectName: "ProfileTitle"
                x: back_button.x + back_button.width + 16 * UiScale.scale
                anchors.verticalCenter: parent.verticalCenter
                height: 56 - 2 * 16 * UiScale.scale
                verticalAlignment: Text.AlignVCenter
                text: "Profile"
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_18
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        StaticBlock { width: page.width }

        Loader {
            objectName: "ProfileLoading"
            active: page.loading
            visible: active
            width: page.width
            sourceComponent: Item {
                implicitHeight: loading_text.implicitHeight + 48
                Text {
                    id: loading_text
                    anchors.centerIn: parent
                    text: "Loading profile\u2026"
                    textFormat: Text.PlainText
                    font.family: Theme.font_regular
                    font.pixelSize: Theme.font_fixed_13
                    color: Theme.text_muted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Loader {
            objectName: "ProfileBannerPart"
            active: !page.loading && page.error_text !== ""
            visible: active
            width: page.width
            sourceComponent: Item {
                implicitHeight: error_box.height + 48
                Rectangle {
                    id: error_box
                    anchors.centerIn: parent
                    width: Math.min(page.width - 32, 480)
                    height: error_text.implicitHeight + 24
                    radius: UiScale.radius_8
                    color: Theme.error_fill
                    border.width: 1
                    border.color: Theme.error
                    Text {
                        id: error_text
                        objectName: "ProfileErrorText"
                        x: 12
                        y: 12
                        width: error_box.width - 24
                        text: page.error_text
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.family: Theme.font_regular
                        font.pixelSize: Theme.font_fixed_13
                        color: Theme.error
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }

        // The profile card reads the page's values by their names and raises the page's callbacks.
        HostedLoader {
            objectName: "ProfilePopup"
            active: !page.loading && page.error_text === ""
            visible: active
            width: page.width
            window_interface: page
            source: "ProfilePopup.qml"
            bound: ({loading: "loading", error_text: "error_text", user_id: "user_id", username: "username",
                     display_name: "display_name", initial: "initial", color: "color_", avatar: "avatar",
                     banner: "banner", has_banner: "has_banner", is_online: "is_online", is_idle: "is_idle",
                     is_dnd: "is_dnd", presence_label: "presence_label", status_message: "status_message",
                     activity: "activity", activity_icon: "activity_icon", bio: "bio", is_staff: "is_staff",
                     is_friend: "is_friend", is_favorite: "is_favorite", relation: "relation", request_id: "request_id",
                     friend_request_pending: "friend_request_pending", is_other: "is_other", is_blocked: "is_blocked",
                     block_confirm: "block_confirm", can_support_dm: "can_support_dm",
                     mutual_servers_line: "mutual_servers_line", has_server_role: "has_server_role",
                     server_role_title: "server_role_title", member_is_owner: "member_is_owner",
                     member_roles: "member_roles"})
            forwarded: ({open_direct_message: "open_direct_message", open_support_dm: "open_support_dm",
                         toggle_favorite: "toggle_favorite", send_friend_request: "send_friend_request",
                         respond_friend_request: "respond_friend_request", ask_block_user: "ask_block_user",
                         block_user: "block_user", cancel_block: "cancel_block", unblock_user: "unblock_user"})
        }
    }
}
