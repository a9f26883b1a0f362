import QtQuick

// One friend request someone sent the user: who, "@name · when", the note they wrote, and
// accept, decline, profile and block. The note's box grows with its text, which wraps inside it,
// so a long note never lies over the buttons below.
Rectangle {
    id: card
    // The row's item (FriendRequestItem).
    property string display_name: ""
    property string initial: "?"
    property string subtitle: ""
    property string note: ""
    property string request_id: ""
    property string user_id: ""
    property string avatar: ""
    property color avatar_color: Theme.transparent
    property bool online: false
    // The panel's values.
    property real sidebar_width: 320
    property string block_confirm_user: ""

    signal respond(string request_id, string user_id, bool accept)
    signal profile_clicked(string user_id)
    signal ask_block_user(string user_id)
    signal block_user(string user_id)
    signal cancel_block_user()

    readonly property real inner_width: width - 20

    implicitHeight: content.height + 20
    height: implicitHeight
    color: Theme.panel
    border.width: 1
    border.color: Theme.border
    radius: UiScale.radius_8
    clip: true

    Column {
        id: content
        x: 10
        y: 10
        width: card.inner_width
        spacing: 8

        Item {
            width: content.width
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
                width: parent.width - 46
                spacing: 2
                clip: true
                PlainLine {
                    objectName: "RequestName"
                    text: card.display_name
                    font.pixelSize: Theme.font_14
                }
                PlainLine {
                    objectName: "RequestSubtitle"
                    text: card.subtitle
                    font.pixelSize: Theme.font_fixed_11
                    color: Theme.text_muted
                }
            }
        }

        Loader {
            objectName: "IncomingRequestNote"
            active: card.note !== ""
            visible: active
            width: content.width
            sourceComponent: Rectangle {
                width: content.width
                height: note_text.height + 16
                color: Theme.sunken
                border.width: 1
                border.color: Theme.border
                Text {
                    id: note_text
                    objectName: "RequestNoteText"
                    x: 10
                    y: 8
                    width: parent.width - 20
                    text: card.note
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.font_12
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        // The actions wrap onto a second line where the column is too narrow for them all.
        Flow {
            width: content.width
            spacing: 8
            SmallActionButton {
                objectName: "RequestAcceptButton"
                label: "Accept"
                accessible_name: "Accept " + card.display_name
                fill: Theme.success
                label_color: Theme.text_on_accent
                onClicked: card.respond(card.request_id, card.user_id, true)
            }
            SmallActionButton {
                objectName: "RequestDeclineButton"
                label: "Decline"
                accessible_name: "Decline " + card.display_name
                onClicked: card.respond(card.request_id, card.user_id, false)
            }
            SmallActionButton {
                objectName: "RequestProfileButton"
                label: "Profile"
                onClicked: card.profile_clicked(card.user_id)
            }
            BlockControl {
                spacing: 8
                name_prefix: "Incoming"
                user_id: card.user_id
                display_name: card.display_name
                block_confirm_user: card.block_confirm_user
                onAsk_block_user: (id) => card.ask_block_user(id)
                onBlock_user: (id) => card.block_user(id)
                onCancel_block_user: card.cancel_block_user()
            }
        }
    }
}
