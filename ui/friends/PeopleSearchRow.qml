import QtQuick

// One person the people search found: avatar and presence dot, name, "@name · shared servers",
// and a line of actions that follows the person's relation to the user and the one pending block
// confirmation. Every click hands the row's current ids up; nothing changes here by itself.
Rectangle {
    id: card
    // The row's item (PeopleSearchItem).
    property string display_name: ""
    property string initial: "?"
    property string subtitle: ""
    property string relation: ""
    property string user_id: ""
    property string username: ""
    property string incoming_request_id: ""
    property string avatar: ""
    property color avatar_color: Theme.transparent
    property bool online: false
    // The panel's values.
    property real sidebar_width: 320
    property string block_confirm_user: ""
    property bool friend_request_pending: false

    signal message_clicked(string user_id)
    signal profile_clicked(string user_id)
    signal accept_clicked(string request_id, string user_id)
    signal add_clicked(string username)
    signal ask_block_user(string user_id)
    signal block_user(string user_id)
    signal cancel_block_user()

    readonly property bool is_friend: relation === "friends"
    readonly property bool is_incoming: relation === "incoming"
    readonly property bool is_outgoing: relation === "outgoing"
    readonly property real line_width: sidebar_width - 44

    width: sidebar_width - 24
    implicitHeight: 10 + person.height + 8 + actions.height + 10
    height: implicitHeight
    color: Theme.panel
    border.width: 1
    border.color: Theme.border
    radius: UiScale.radius_8
    clip: true

    Item {
        id: person
        x: 10
        y: 10
        width: card.line_width
        height: Math.max(36, texts.implicitHeight)

        Avatar {
            x: 0
            y: 0
            color: card.avatar_color
            initial: card.initial
            image: card.avatar
            online: card.online
            show_status: true
        }
        Column {
            id: texts
            x: 46
            width: person.width - 46
            spacing: 2
            clip: true
            PlainLine {
                objectName: "SearchRowName"
                text: card.display_name
                font.pixelSize: Theme.font_14
            }
            PlainLine {
                objectName: "SearchRowDetail"
                text: card.subtitle
                font.pixelSize: Theme.font_fixed_11
                color: Theme.text_muted
            }
        }
    }

    // The actions wrap onto a second line where the column is too narrow for them all.
    Flow {
        id: actions
        x: 10
        y: 10 + person.height + 8
        width: card.line_width
        spacing: 6

        Loader {
            objectName: "SearchMessageButton"
            active: card.is_friend
            visible: active
            sourceComponent: FilledButton {
                accent: true
                width: 80
                height: 38
                label: "Message"
                onClicked: card.message_clicked(card.user_id)
            }
        }
        Loader {
            objectName: "SearchAcceptButton"
            active: card.is_incoming
            visible: active
            sourceComponent: SmallActionButton {
                label: "Accept"
                fill: Theme.success
                label_color: Theme.text_on_accent
                onClicked: card.accept_clicked(card.incoming_request_id, card.user_id)
            }
        }
        Loader {
            id: pending
            objectName: "SearchPendingText"
            active: card.is_outgoing
            visible: active
            // It takes the free width, so the buttons after it end at the line's right edge. The
            // text's own width is measured apart: read from the item, it loops through the Loader
            // that sizes the item when the row turns pending in place.
            readonly property real rest: profile.width + 6 + block_control.width
            width: active ? Math.max(pending_width.advanceWidth, card.line_width - 6 - rest) : 0
            TextMetrics {
                id: pending_width
                text: "Pending\u2026"
                font.pixelSize: Theme.font_fixed_11
            }
            height: 26
            sourceComponent: Text {
                height: 26
                text: "Pending\u2026"
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_fixed_11
                color: Theme.text_muted
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Loader {
            objectName: "SearchAddButton"
            active: !card.is_friend && !card.is_incoming && !card.is_outgoing
            visible: active
            sourceComponent: SmallActionButton {
                label: card.friend_request_pending ? "Sending\u2026" : "Add"
                enabled: !card.friend_request_pending
                onClicked: card.add_clicked(card.username)
            }
        }
        SmallActionButton {
            id: profile
            objectName: "SearchProfileButton"
            label: "Profile"
            onClicked: card.profile_clicked(card.user_id)
        }
        BlockControl {
            id: block_control
            objectName: "SearchBlockControl"
            spacing: 6
            name_prefix: "Search"
            user_id: card.user_id
            display_name: card.display_name
            block_confirm_user: card.block_confirm_user
            onAsk_block_user: (id) => card.ask_block_user(id)
            onBlock_user: (id) => card.block_user(id)
            onCancel_block_user: card.cancel_block_user()
        }
    }
}
