import QtQuick

// What the viewer can do with the profiled user, centred in a 380 px row: a support
// conversation, then, for a friend, Message and the favourite mark; else accepting their request,
// the note that ours is pending, or Add friend. Friendship is read from `is_friend` alone.
Item {
    id: actions
    property string user_id: ""
    property string username: ""
    property bool is_friend: false
    property bool is_favorite: false
    property string relation: ""
    property string request_id: ""
    property bool friend_request_pending: false
    property bool can_support_dm: false

    signal open_support_dm(string user_id)
    signal open_direct_message(string user_id)
    signal toggle_favorite(string user_id)
    signal respond_friend_request(string request_id)
    signal send_friend_request(string username)

    readonly property real s: UiScale.scale
    readonly property bool accept_shown: !is_friend && relation === "incoming" && request_id !== ""
    readonly property bool pending_shown: !is_friend && relation === "outgoing"
    readonly property bool add_shown: !is_friend && relation !== "incoming" && relation !== "outgoing" && relation !== "self"
    readonly property real tallest: Math.max(can_support_dm || accept_shown || add_shown ? 38 : 0, is_friend ? 34 : 0,
                                             pending_shown ? pending_probe.implicitHeight : 0)

    width: 380
    height: 4 * s + tallest

    // The pending note's height before it exists: the row is as tall as its tallest cell.
    Text {
        id: pending_probe
        visible: false
        text: "Friend request pending\u2026"
        font.pixelSize: Theme.font_12
    }

    Row {
        id: cells
        x: (380 - width) / 2
        y: 4 * actions.s
        spacing: 8 * actions.s

        Loader {
            objectName: "SupportMessageButton"
            active: actions.can_support_dm
            visible: active
            sourceComponent: FilledButton {
                accent: true
                width: 140
                height: 38
                label: "Support message"
                onClicked: actions.open_support_dm(actions.user_id)
            }
        }
        Loader {
            objectName: "MessageButton"
            active: actions.is_friend
            visible: active
            sourceComponent: FilledButton {
                width: 90
                height: 34
                label: "Message"
                onClicked: actions.open_direct_message(actions.user_id)
            }
        }
        Loader {
            objectName: "FavoriteToggleButton"
            active: actions.is_friend
            visible: active
            sourceComponent: FilledButton {
                width: 70
                height: 34
                label: actions.is_favorite ? "\u2605 Fav" : "\u2606 Fav"
                accessible_name: actions.is_favorite ? "Remove from favourites" : "Add to favourites"
                onClicked: actions.toggle_favorite(actions.user_id)
            }
        }
        Loader {
            objectName: "AcceptRequestButton"
            active: actions.accept_shown
            visible: active
            sourceComponent: FilledButton {
                accent: true
                width: 130
                height: 38
                label: "Accept request"
                onClicked: actions.respond_friend_request(actions.request_id)
            }
        }
        Loader {
            objectName: "RequestPendingText"
            active: actions.pending_shown
            visible: active
            sourceComponent: Text {
                height: actions.tallest
                text: "Friend request pending\u2026"
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_12
                color: Theme.text_muted
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Loader {
            objectName: "AddFriendButton"
            active: actions.add_shown
            visible: active
            sourceComponent: FilledButton {
                accent: true
                width: 100
                height: 38
                // One request at a time: while one is on its way the button waits, dimmed.
                enabled: !actions.friend_request_pending
                label: actions.friend_request_pending ? "Sending\u2026" : "Add friend"
                onClicked: actions.send_friend_request(actions.username)
            }
        }
    }
}
