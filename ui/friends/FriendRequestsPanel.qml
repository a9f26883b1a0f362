import QtQuick
import QtQuick.Layouts
import Quorvane

// The Invites section's body: the requests others sent ("Incoming", with "Accept all" and
// "Decline all" while there are any) and those the user sent ("Outgoing"), one column that
// scrolls. It keeps nothing: the lists are the window's, every action a window callback.
FadingScrollPanel {
    id: panel
    //! The home area of the window interface.
    required property HomeArea area

    readonly property real row_width: area.sidebar_width - 20

    padding: 10
    spacing: 10

    ModelCount { id: incoming_count; model: panel.area.incoming_requests }
    ModelCount { id: outgoing_count; model: panel.area.outgoing_requests }

    RowLayout {
        objectName: "IncomingHeader"
        x: 10
        width: panel.row_width
        spacing: 0
        FriendsCaption {
            Layout.fillWidth: true
            Layout.minimumWidth: implicitWidth
            Layout.fillHeight: true
            text: "Incoming"
            verticalAlignment: Text.AlignVCenter
        }
        Loader {
            objectName: "AcceptAllButton"
            active: incoming_count.count > 0
            visible: active
            Layout.alignment: Qt.AlignTop
            sourceComponent: SmallActionButton {
                label: "Accept all"
                fill: Theme.success
                label_color: Theme.text_on_accent
                onClicked: panel.area.accept_all_incoming()
            }
        }
        Loader {
            objectName: "DeclineAllButton"
            active: incoming_count.count > 0
            visible: active
            Layout.alignment: Qt.AlignTop
            sourceComponent: SmallActionButton {
                label: "Decline all"
                onClicked: panel.area.decline_all_incoming()
            }
        }
    }

    Loader {
        objectName: "NoPendingInvitesText"
        active: incoming_count.count === 0
        visible: active
        x: 10
        width: panel.row_width
        height: 56
        sourceComponent: EmptyStateText {
            width: panel.row_width
            height: 56
            text: "No pending invites."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Repeater {
        model: panel.area.incoming_requests
        delegate: IncomingRequestRow {
            objectName: "IncomingRequestRow"
            x: 10
            width: panel.row_width
            block_confirm_user: panel.area.block_confirm_user
            display_name: model.display_name
            initial: model.initial
            subtitle: model.subtitle
            note: model.note
            request_id: model.request_id
            user_id: model.user_id
            avatar: model.avatar
            avatar_color: model.color
            online: model.online
            onRespond: (request_id, user_id, accept) => panel.area.respond_friend_request(request_id, user_id, accept)
            onProfile_clicked: (id) => panel.area.home_open_profile(id)
            onAsk_block_user: (id) => panel.area.ask_block_user(id)
            onBlock_user: (id) => panel.area.block_user(id)
            onCancel_block_user: panel.area.cancel_block_user()
        }
    }

    FriendsCaption {
        objectName: "OutgoingHeader"
        x: 10
        width: panel.row_width
        text: "Outgoing"
    }
    Loader {
        objectName: "NoOutgoingRequestsText"
        active: outgoing_count.count === 0
        visible: active
        x: 10
        width: panel.row_width
        height: 56
        sourceComponent: EmptyStateText {
            width: panel.row_width
            height: 56
            text: "No outgoing requests."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Repeater {
        model: panel.area.outgoing_requests
        delegate: OutgoingRequestRow {
            objectName: "OutgoingRequestRow"
            x: 10
            width: panel.row_width
            display_name: model.display_name
            initial: model.initial
            username: model.username
            subtitle: model.subtitle
            request_id: model.request_id
            user_id: model.user_id
            avatar: model.avatar
            avatar_color: model.color
            onCancel_clicked: (id) => panel.area.cancel_friend_request(id)
            onProfile_clicked: (id) => panel.area.home_open_profile(id)
        }
    }
}
