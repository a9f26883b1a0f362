import QtQuick
import QtQuick.Controls
import Quorvane

// The home view's leftmost column: Home, the servers, add a server, Friends, Requests and, for
// those who may use it, the admin console. It keeps no state; `hover_text` and `hover_y` name
// the fixed button under the pointer for the home view's hover label.
Rectangle {
    id: rail
    //! The home area of the window interface.
    required property HomeArea area

    readonly property string hover_text: home.hovered ? "Home"
        : friends.hovered ? "Friends"
        : add.hovered ? "Add a server"
        : requests.hovered ? "Requests"
        : admin.hovered ? "Admin" : ""
    // In the rail's own frame: the column's top padding included.
    readonly property real hover_y: column.y + (home.hovered ? home_cell.y
        : friends.hovered ? friends_cell.y
        : add.hovered ? add_cell.y
        : requests.hovered ? requests_cell.y : admin_cell.y)

    width: 72
    color: Theme.sunken

    Column {
        id: column
        y: 12
        width: 72
        spacing: 8

        Item {
            id: home_cell
            width: 72
            height: 48
            RailButton {
                id: home
                objectName: "RailHomeButton"
                accessible_name: "Home"
                selected: rail.area.home_sidebar_visible
                has_badge: true
                badge_count: rail.area.direct_unread_total
                image: "qrc:/qt/qml/Quorvane/ui/auth/logo.png"
                image_size: 32
                onClicked: rail.area.show_direct_messages()
            }
        }
        RailSeparator {}
        ListView {
            id: server_list
            objectName: "ServerList"
            Accessible.role: Accessible.List
            Accessible.name: "Servers"
            width: 72
            height: Math.min(Math.max(count * 56, 56), 280)
            clip: true
            interactive: false
            boundsBehavior: Flickable.StopAtBounds
            model: rail.area.servers
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            // Wheel scrolling only: dragging does not pan the list.
            WheelHandler {
                onWheel: (event) => {
                    const room = Math.max(server_list.contentHeight - server_list.height, 0);
                    server_list.contentY = Math.min(Math.max(server_list.contentY - event.angleDelta.y / 2, 0), room);
                }
            }
            delegate: ServerRow {
                server_id: model.id
                accessible_name: model.name
                icon: model.icon
                initial: model.initial
                selected: model.selected
                onClicked: rail.area.select_server(server_id)
            }
        }
        RailSeparator {}
        Item {
            id: add_cell
            width: 72
            height: 48
            RailButton {
                id: add
                objectName: "RailAddServerButton"
                accessible_name: "Add a server"
                selected: rail.area.add_server_open
                accent_style: true
                glyph: "+"
                onClicked: rail.area.toggle_add_server()
            }
        }
        Item {
            id: friends_cell
            width: 72
            height: 48
            RailButton {
                id: friends
                objectName: "RailFriendsButton"
                accessible_name: "Friends"
                selected: rail.area.section_is_friends
                has_badge: true
                badge_count: rail.area.friends_online_count
                image: "icons/friends.png"
                onClicked: rail.area.show_friends_section()
            }
        }
        Item {
            id: requests_cell
            width: 72
            height: 48
            RailButton {
                id: requests
                objectName: "RailRequestsButton"
                accessible_name: "Requests"
                selected: rail.area.section_is_invites
                has_badge: true
                badge_count: rail.area.incoming_request_count
                image: "icons/requests.png"
                onClicked: rail.area.show_invites_section()
            }
        }
        // Hidden, the admin cell stays in the column at 0 pixels, so both spacings remain.
        Item {
            id: admin_cell
            objectName: "RailAdminCell"
            width: 72
            height: rail.area.admin_available ? 48 : 0
            clip: true
            RailButton {
                id: admin
                objectName: "RailAdminButton"
                accessible_name: "Admin"
                enabled: rail.area.admin_available
                visible: rail.area.admin_available
                y: rail.area.admin_available ? 0 : -24
                selected: rail.area.section_is_admin
                image: "icons/admin.png"
                onClicked: rail.area.show_admin_section()
            }
        }
    }

    Rectangle {
        x: 71
        width: 1
        height: rail.height
        color: Theme.divider
    }
}
