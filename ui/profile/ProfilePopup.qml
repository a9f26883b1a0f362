import QtQuick
import Quorvane

// The loaded profile card: a 420 px card centred on the page with the banner and the avatar, the
// names and the presence, the sections that have something to show, the relation actions and the
// block row. It keeps nothing: every value and every action is the profile area's.
Item {
    id: card_host
    required property ProfileArea area

    readonly property real s: UiScale.scale
    readonly property bool sections_shown: area.profile_status_message !== "" || area.profile_activity !== ""
                                           || area.profile_bio !== "" || area.profile_has_server_role
                                           || area.profile_mutual_servers_line !== ""
    readonly property bool unblock_shown: area.profile_is_other && area.profile_is_blocked
    readonly property bool block_shown: area.profile_is_other && !area.profile_is_blocked && !area.profile_block_confirm
    readonly property bool confirm_shown: area.profile_is_other && !area.profile_is_blocked && area.profile_block_confirm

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
                color: card_host.area.profile_color
                Loader {
                    objectName: "ProfileBannerImage"
                    active: card_host.area.profile_has_banner
                    visible: active
                    anchors.fill: parent
                    sourceComponent: Image {
                        // Only a picture of the client's image shelf: never an address from the record.
                        source: String(card_host.area.profile_banner).startsWith("image://") ? card_host.area.profile_banner : ""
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
                    color: card_host.area.profile_color
                    initial: card_host.area.profile_initial
                    image: card_host.area.profile_avatar
                    online: card_host.area.profile_is_online
                    idle: card_host.area.profile_is_idle
                    dnd: card_host.area.profile_is_dnd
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
                text: card_host.area.profile_display_name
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
                text: "@" + card_host.area.profile_username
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
                    label: card_host.area.profile_presence_label
                    online: card_host.area.profile_is_online
                    idle: card_host.area.profile_is_idle
                    dnd: card_host.area.profile_is_dnd
                }
                Loader {
                    objectName: "ProfileStaffBadge"
                    active: card_host.area.profile_is_staff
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
                    status_message: card_host.area.profile_status_message
                    activity: card_host.area.profile_activity
                    activity_icon: card_host.area.profile_activity_icon
                    bio: card_host.area.profile_bio
                    has_server_role: card_host.area.profile_has_server_role
                    server_role_title: card_host.area.profile_server_role_title
                    member_is_owner: card_host.area.profile_member_is_owner
                    member_roles: card_host.area.profile_member_roles
                    mutual_servers_line: card_host.area.profile_mutual_servers_line
                }
            }

            ProfileActionRow {
                objectName: "ProfileActionRow"
                width: 380
                user_id: card_host.area.profile_user_id
                username: card_host.area.profile_username
                is_friend: card_host.area.profile_is_friend
                is_favorite: card_host.area.profile_is_favorite
                relation: card_host.area.profile_relation
                request_id: card_host.area.profile_request_id
                friend_request_pending: card_host.area.profile_friend_request_pending
                can_support_dm: card_host.area.profile_can_support_dm
                onOpen_support_dm: (id) => card_host.area.open_support_dm(id)
                onOpen_direct_message: (id) => card_host.area.profile_open_direct_message(id)
                onToggle_favorite: (id) => card_host.area.profile_toggle_favorite(id)
                onRespond_friend_request: (id) => card_host.area.profile_accept_friend_request(id)
                onSend_friend_request: (name) => card_host.area.profile_send_friend_request_to(name)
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
                        onClicked: card_host.area.profile_unblock_user(card_host.area.profile_user_id)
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
                        onClicked: card_host.area.profile_ask_block_user(card_host.area.profile_user_id)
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
                    onConfirm: card_host.area.profile_block_user(card_host.area.profile_user_id)
                    onCancel: card_host.area.profile_cancel_block_user()
                }
            }
        }
    }
}
