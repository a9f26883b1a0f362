import QtQuick

// One friend: avatar and presence dot, the shown name with its key mark, "@name · status",
// "Online · friends since …", and the actions: favourite, message, profile, remove and block
// with its confirmation. It shows its item and hands every click up with the friend's id.
Rectangle {
    id: card
    // The row's item (FriendItem), one property per role; its id and colour come with the row's
    // model (`id` cannot name a property, and `color` is the card's own).
    required property var model
    required property string name
    required property string initial
    required property string status_line
    required property string detail
    required property string key_state
    required property string avatar
    required property bool favorite
    required property bool online
    readonly property string user_id: model ? model.id : ""
    readonly property color avatar_color: model ? model.color : Theme.transparent
    // The panel's values.
    property real sidebar_width: 320
    property string block_confirm_user: ""

    signal toggle_favorite(string user_id)
    signal message_clicked(string user_id)
    signal profile_clicked(string user_id)
    signal remove_clicked(string user_id)
    signal ask_block_user(string user_id)
    signal block_user(string user_id)
    signal cancel_block_user()

    width: sidebar_width - 24
    implicitHeight: 10 + top_line.height + 8 + actions.height + 10
    height: implicitHeight
    color: Theme.panel
    border.width: 1
    border.color: Theme.border
    radius: UiScale.radius_8
    clip: true

    Item {
        id: top_line
        x: 10
        y: 10
        width: card.width - 20
        height: Math.max(36, texts.implicitHeight)

        Avatar {
            color: card.avatar_color
            initial: card.initial
            image: card.avatar
            online: card.online
            show_status: true
        }
        Column {
            id: texts
            x: 46
            width: top_line.width - 46
            spacing: 2
            clip: true

            Row {
                spacing: 4
                PlainLine {
                    objectName: "FriendName"
                    text: card.name
                    font.pixelSize: Theme.font_14
                }
                Loader {
                    objectName: "FriendVerifiedMark"
                    active: card.key_state === "verified"
                    visible: active
                    sourceComponent: Text {
                        text: "\u2713"
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.font_14
                        color: Theme.success
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Verified"
                    }
                }
                Loader {
                    objectName: "FriendKeyChangedMark"
                    active: card.key_state === "changed"
                    visible: active
                    sourceComponent: Text {
                        text: "\u26A0"
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.font_14
                        color: Theme.warning
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Key changed"
                    }
                }
            }
            PlainLine {
                objectName: "FriendDetail"
                text: card.detail
                font.pixelSize: Theme.font_fixed_11
                color: Theme.text_muted
            }
            PlainLine {
                objectName: "FriendPresence"
                text: card.status_line
                font.pixelSize: Theme.font_10
                color: Theme.text_muted
            }
        }
    }

    // The actions wrap onto a second line where the column is too narrow for them all.
    Flow {
        id: actions
        x: 10
        y: 10 + top_line.height + 8
        width: card.width - 20
        spacing: 6

        SmallActionButton {
            objectName: "FriendFavoriteButton"
            label: card.favorite ? "\u2605" : "\u2606"
            accessible_name: card.favorite ? "Remove from favorites" : "Add to favorites"
            onClicked: card.toggle_favorite(card.user_id)
        }
        SmallActionButton {
            objectName: "FriendMessageButton"
            label: "Message"
            fill: Theme.button_accent
            label_color: Theme.text_on_accent
            onClicked: card.message_clicked(card.user_id)
        }
        SmallActionButton {
            objectName: "FriendProfileButton"
            label: "Profile"
            onClicked: card.profile_clicked(card.user_id)
        }
        SmallActionButton {
            objectName: "FriendRemoveButton"
            label: "Remove"
            onClicked: card.remove_clicked(card.user_id)
        }
        BlockControl {
            spacing: 6
            name_prefix: "Friend"
            user_id: card.user_id
            display_name: card.name
            block_confirm_user: card.block_confirm_user
            onAsk_block_user: (id) => card.ask_block_user(id)
            onBlock_user: (id) => card.block_user(id)
            onCancel_block_user: card.cancel_block_user()
        }
    }
}
