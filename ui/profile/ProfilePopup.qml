import QtQuick

// The loaded profile card: a 420 px card centred on the page with the banner and the avatar, the
// names and the presence, the sections that have something to show, the relation actions and the
// block row. It keeps nothing: every value is the page's, every action one of the page's signals.
Item {
    id: card_host
    property string user_id: ""
    property string username: ""
    property string display_name: ""
    property string initial: ""
    property color color: Theme.accent
    property var avatar: ""
    property var banner: ""
    property bool has_banner: false
    property bool is_online: false
    property bool is_idle: false
    property bool is_dnd: false
    property string presence_label: "Offline"
    property string status_message: ""
    property string activity: ""
    property string activity_icon: ""
    property string bio: ""
    property bool is_staff: false
    property bool is_friend: false
    property bool is_favorite: false
    property string relation: ""
    property string request_id: ""
    property bool friend_request_pending: false
    property bool is_other: false
    property bool is_blocked: false
    property bool block_confirm: false
    property bool can_support_dm: false
    property string mutual_servers_line: ""
    property bool has_server_role: false
    property string server_role_title: ""
    property bool member_is_owner: false
    property var member_roles: null

    signal open_direct_message(string user_id)
    signal open_support_dm(string user_id)
    signal toggle_favorite(string user_id)
    signal send_friend_request(string username)
    signal respond_friend_request(string request_id)
    signal ask_block_user(string user_id)
    signal block_user(string user_id)
    signal cancel_block()
    signal unblock_user(string user_id)

    readonly property real s: UiScale.scale
    readonly property bool sections_shown: status_message !== "" || activity !== "" || bio !== ""
                                           || has_server_role || mutual_servers_line !== ""
    readonly property bool unblock_shown: is_other && is_blocked
    readonly property bool block_shown: is_other && !is_blocked && !block_confirm
    readonly property bool confirm_shown: is_other && !is_blocked && block_confirm

    implicitWidth: 420
    implicitHeight: card.height

    Rectangle {
        objectName: "ProfileCardShadow"
        x: card.x + 2
        y: card.y + 2
        width: card.width
        height: card.height
        radius: card.radius
        color: Theme.shadow
    }

    Rectangle {
        id: card
        objectName: "ProfileCard"
        x: Math.round((card_host.width - 420) / 2)
        y: 0
        width: 420
        height: 148 + body.height + 20
        radius: UiScale.radius_12
        color: Theme.panel
        border.width: 1
        border.color: Theme.border
        clip: true

        // The header: the banner in the user's colour (the picture over it when there is one)
        // and the avatar in its ring, overlapping the banner's lower edge.
        Item {
            objectName: "ProfileHeader"
            width: 420
            height: 148

            Rectangle {
                objectName: "ProfileBanner"
                width: 420
                height: 96
                color: card_host.color
                Loader {
                    objectName: "ProfileBannerImage"
                    active: card_host.has_banner
                    visible: active
                    anchors.fill: parent
                    sourceComponent: Image {
                        // Only a picture of the client's image shelf: never an address from the record.
                        source: String(card_host.banner).startsWith("image://") ? card_host.banner : ""
                        sourceSize.width: 420
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        clip: true
                    }
                }
            }
            Rectangle {
                objectName: "ProfileAvatarFrame"
                x: 20
                y: 52
                width: 92
                height: 92
                radius: 46
                color: Theme.panel
                border.width: 1
                border.color: Theme.divider
                Avatar {
                    objectName: "ProfileAvatar"
                    x: 6
                    y: 6
                    size: 80
                    color: card_host.color
                    initial: card_host.initial
                    image: card_host.avatar
                    online: card_host.is_online
                    idle: card_host.is_idle
                    dnd: card_host.is_dnd
                    show_status: true
                }
            }
        }

        Column {
            id: body
            objectName: "ProfileBodyColumn"
            x: 20
            y: 148
            width: 380
            spacing: 8 * card_host.s

            Text {
                objectName: "ProfileDisplayName"
                width: 380
                text: card_host.display_name
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_24
                color: Theme.text
                wrapMode: Text.NoWrap
                clip: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "ProfileUsername"
                width: 380
                text: "@" + card_host.username
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_12
                color: Theme.text_muted
                wrapMode: Text.NoWrap
                clip: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                objectName: "ProfilePresenceRow"
                width: 380
                height: 20
                spacing: 8 * card_host.s
                ProfilePresencePill {
                    label: card_host.presence_label
                    online: card_host.is_online
                    idle: card_host.is_idle
                    dnd: card_host.is_dnd
                }
                Loader {
                    objectName: "ProfileStaffBadge"
                    active: card_host.is_staff
                    visible: active
                    sourceComponent: Badge {
                        text: "STAFF"
                        text_color: Theme.warning
                        color: Theme.warning_fill
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            Loader {
                objectName: "ProfileSections"
                active: card_host.sections_shown
                visible: active
                width: 380
                sourceComponent: ProfileSections {
                    status_message: card_host.status_message
                    activity: card_host.activity
                    activity_icon: card_host.activity_icon
                    bio: card_host.bio
                    has_server_role: card_host.has_server_role
                    server_role_title: card_host.server_role_title
                    member_is_owner: card_host.member_is_owner
                    member_roles: card_host.member_roles
                    mutual_servers_line: card_host.mutual_servers_line
                }
            }

            ProfileActionRow {
                objectName: "ProfileActionRow"
                width: 380
                user_id: card_host.user_id
                username: card_host.username
                is_friend: card_host.is_friend
                is_favorite: card_host.is_favorite
                relation: card_host.relation
                request_id: card_host.request_id
                friend_request_pending: card_host.friend_request_pending
                can_support_dm: card_host.can_support_dm
                onOpen_support_dm: (id) => card_host.open_support_dm(id)
                onOpen_direct_message: (id) => card_host.open_direct_message(id)
                onToggle_favorite: (id) => card_host.toggle_favorite(id)
                onRespond_friend_request: (id) => card_host.respond_friend_request(id)
                onSend_friend_request: (name) => card_host.send_friend_request(name)
            }

            Loader {
                objectName: "UnblockButton"
                active: card_host.unblock_shown
                visible: active
                width: 380
                height: 34
                sourceComponent: Item {
                    FilledButton {
                        objectName: "UnblockAction"
                        x: 145
                        width: 90
                        height: 34
                        label: "Unblock"
                        onClicked: card_host.unblock_user(card_host.user_id)
                    }
                }
            }
            Loader {
                objectName: "BlockButton"
                active: card_host.block_shown
                visible: active
                width: 380
                height: 34
                sourceComponent: Item {
                    DangerOutlineButton {
                        objectName: "BlockAction"
                        x: 145
                        width: 90
                        height: 34
                        label: "Block"
                        onClicked: card_host.ask_block_user(card_host.user_id)
                    }
                }
            }
            Loader {
                objectName: "BlockConfirmPrompt"
                active: card_host.confirm_shown
                visible: active
                width: 380
                sourceComponent: BlockConfirmPrompt {
                    width: 380
                    onConfirm: card_host.block_user(card_host.user_id)
                    onCancel: card_host.cancel_block()
                }
            }
        }
    }
}
