import QtQuick
import Quorvane

// The home view's second column: a header, the one body the rail's section picks, the user panel,
// and a drag handle on the right edge that resizes the column. Its parts show the home area's
// values and call its callbacks; the x of a drag is the pointer's position in the window, so the
// width follows the pointer exactly even though the handle itself moves with every new width.
Item {
    id: sidebar
    //! The home area of the window interface.
    required property HomeArea area
    //! The call area: the user panel's microphone and headphones switches.
    required property CallArea call
    // Each channel group's fold outlives the column, so switching servers keeps it.
    property bool text_channels_collapsed: false
    property bool voice_channels_collapsed: false

    //! What the home view leaves the column, handle included: it narrows below its saved width
    //! (never below the least a drag gives it) so that the chat area keeps a usable width.
    property real room: Infinity
    //! The panel's width as shown.
    readonly property real column_width: Math.max(Math.min(area.sidebar_width, room - 4), Theme.sidebar_least_width)

    readonly property bool server_shown: area.section === 3 && area.server_selected
    readonly property real body_height: Math.max(height - 112, 0)

    width: column_width + 4
    implicitWidth: column_width + 4
    implicitHeight: 112

    Rectangle {
        id: panel
        objectName: "SidebarPanel"
        x: 0
        y: 0
        width: sidebar.column_width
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
                    sidebar_width: sidebar.column_width
                    server_name: sidebar.area.server_name
                    server_can_manage: sidebar.area.server_can_manage
                    onOpen_server_settings: sidebar.area.toggle_server_settings()
                }
            }
            Loader {
                objectName: "SidebarTitleBlock"
                active: !sidebar.server_shown
                visible: active
                sourceComponent: SidebarTitleBlock {
                    sidebar_width: sidebar.column_width
                    section_title: sidebar.area.section_title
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
                active: sidebar.area.section === 0
                visible: active
                width: body.width
                height: body.height
                sourceComponent: ConversationScrollList {
                    sidebar_width: sidebar.column_width
                    conversations: sidebar.area.conversations
                    group_create_open: sidebar.area.group_create_open
                    group_name: sidebar.area.group_name
                    group_pick_friends: sidebar.area.group_pick_friends
                    group_create_error: sidebar.area.group_create_error
                    onOpen_conversation: (id) => sidebar.area.open_conversation(id)
                    onToggle_group_create: sidebar.area.toggle_group_create()
                    onGroup_name_changed: (text) => sidebar.area.group_name_changed(text)
                    onToggle_group_member: (id) => sidebar.area.toggle_group_member(id)
                    onCreate_group: sidebar.area.create_group()
                }
            }
            Loader {
                objectName: "ChannelSidebar"
                active: sidebar.server_shown
                visible: active
                width: body.width
                height: body.height
                sourceComponent: ChannelSidebar {
                    sidebar_width: sidebar.column_width
                    server_name: sidebar.area.server_name
                    server_subtitle: sidebar.area.server_subtitle
                    server_can_manage: sidebar.area.server_can_manage
                    server_invite_code: sidebar.area.server_invite_code
                    can_manage_channels: sidebar.area.can_manage_channels
                    server_description: sidebar.area.server_description
                    text_channels: sidebar.area.text_channels
                    voice_channels: sidebar.area.voice_channels
                    text_channels_collapsed: sidebar.text_channels_collapsed
                    voice_channels_collapsed: sidebar.voice_channels_collapsed
                    onText_channels_collapsedChanged: sidebar.text_channels_collapsed = text_channels_collapsed
                    onVoice_channels_collapsedChanged: sidebar.voice_channels_collapsed = voice_channels_collapsed
                    onSelect_channel: (id) => sidebar.area.select_channel(id)
                    onCopy_invite_link: (code) => sidebar.area.copy_invite_link(code)
                    onOpen_create_channel: sidebar.area.toggle_create_channel()
                    onOpen_server_settings: sidebar.area.toggle_server_settings()
                }
            }
            Loader {
                objectName: "NoServerPlaceholder"
                active: sidebar.area.section === 3 && !sidebar.area.server_selected
                visible: active
                width: body.width
                height: body.height
                sourceComponent: NoServerPlaceholder {
                    sidebar_width: sidebar.column_width
                }
            }
            Loader {
                objectName: "AdminConsoleNotice"
                active: sidebar.area.section === 4
                visible: active
                width: body.width
                height: body.height
                sourceComponent: AdminConsoleNotice {
                    sidebar_width: sidebar.column_width
                }
            }
            Loader {
                objectName: "FriendsPanel"
                active: sidebar.area.section === 1
                visible: active
                width: body.width
                height: body.height
                sourceComponent: FriendsPanel { area: sidebar.area }
            }
            Loader {
                objectName: "FriendRequestsPanel"
                active: sidebar.area.section === 2
                visible: active
                width: body.width
                height: body.height
                sourceComponent: FriendRequestsPanel { area: sidebar.area }
            }
        }

        UserPanel {
            y: sidebar.height - 56
            width: panel.width
            sidebar_width: sidebar.column_width
            own_display_name: sidebar.area.own_display_name
            own_initial: sidebar.area.own_initial
            own_color: sidebar.area.own_color
            own_avatar: sidebar.area.own_avatar
            home_presence_label: sidebar.area.home_presence_label
            home_presence_status: sidebar.area.home_presence_status
            own_badge: sidebar.area.own_badge
            own_badge_color: sidebar.area.own_badge_color
            own_badge_text_color: sidebar.area.own_badge_text_color
            mic_muted: sidebar.call.mic_muted
            deafened: sidebar.call.deafened
            onMic_button_clicked: sidebar.call.toggle_mic_mute()
            onDeafen_button_clicked: sidebar.call.toggle_output_mute()
            onSettings_button_clicked: sidebar.area.open_user_settings()
        }
    }

    Rectangle {
        id: handle
        objectName: "SidebarDragHandle"
        x: sidebar.column_width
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
            onPressed: sidebar.area.begin_sidebar_resize()
            onPositionChanged: (mouse) => {
                if (pressed)
                    sidebar.area.sidebar_resize_moved(mapToItem(null, mouse.x, mouse.y).x);
            }
            onReleased: sidebar.area.end_sidebar_resize()
            onCanceled: sidebar.area.end_sidebar_resize()
        }
    }
}
