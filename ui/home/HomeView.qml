import QtQuick
import Quorvane

// The signed-in home: the call band across the top, the server rail, the sidebar column, the chat
// area and the member column side by side, and the staff console over them. Each part is handed
// its areas of the window interface and reads and calls them itself.
Item {
    id: home
    // The main window interface, handed over by the window.
    required property MainWindow window_interface
    readonly property MainWindow b: window_interface

    // The call, when there is one, opens across the top; everything else moves down under it.
    CallBand {
        id: call_band
        objectName: "CallBand"
        width: home.width
        // The enlarged stream takes the message list's room and no more: the chat area keeps its
        // header and composer, and the rail stays in the window.
        room: Math.max(home.height - status_line.height - chat.least_height, 0)
        call: home.b.call
    }

    // While the connection is down, its status takes a strip at the top and the parts move down.
    Loader {
        id: status_line
        objectName: "ConnectionStatusLine"
        active: b ? b.connection_lost : false
        visible: active
        y: call_band.height
        width: home.width
        height: active ? 28 : 0
        sourceComponent: ConnectionStatusLine { text: home.b ? home.b.connection_status : "" }
    }
    readonly property real parts_top: status_line.y + status_line.height

    // Below the width where every column fits, the chat area keeps its least width: the member
    // column shows collapsed to its rail first, then the sidebar narrows. The saved widths and the
    // column's own switch stay as they are, so the columns come back when the window widens.
    readonly property real members_full: 4 + (b.home.members_panel_collapsed ? 28 : b.home.members_panel_width)
    readonly property real sidebar_full: b.home.sidebar_width + 4
    readonly property bool members_squeezed: b.home.server_selected
        && home.width - rail.width - sidebar_full - members_full < Theme.chat_least_width
    readonly property real members_shown: !b.home.server_selected ? 0 : members_squeezed ? 4 + 28 : members_full
    readonly property real sidebar_room: Math.max(home.width - rail.width - members_shown - Theme.chat_least_width,
                                                  Theme.sidebar_least_width + 4)

    ServerRail {
        id: rail
        objectName: "ServerRail"
        x: 0
        y: home.parts_top
        height: home.height - y
        area: home.b.home
    }

    DirectMessageSidebar {
        id: sidebar
        objectName: "DirectMessageSidebar"
        x: rail.width
        y: home.parts_top
        height: home.height - y
        area: home.b.home
        call: home.b.call
        room: home.sidebar_room
    }

    ChatArea {
        id: chat
        objectName: "ChatArea"
        x: sidebar.x + sidebar.width
        width: Math.max(home.width - x - members.column_width, 0)
        y: home.parts_top
        height: home.height - y
        conversation: home.b.conversation
        call: home.b.call
        onToggle_members_panel: home.b.home.toggle_members_panel()
    }

    // The member column at the right edge, while a server is selected.
    Loader {
        id: members
        objectName: "MemberPanelHost"
        // The dock's own width: 4 for the handle, then the rail or the panel.
        readonly property real column_width: active && item ? item.implicitWidth : 0
        active: home.b.home.server_selected
        visible: active
        x: home.width - column_width
        y: home.parts_top
        height: home.height - y
        sourceComponent: MemberPanelDock {
            height: members.height
            area: home.b.home
            squeezed: home.members_squeezed
        }
    }

    // The staff console covers the whole home view while the Admin section is chosen, and only
    // for an account the rail offers it to.
    Loader {
        objectName: "AdminConsole"
        active: home.b.home.section_is_admin && home.b.home.admin_available
        visible: active
        width: home.width
        height: home.height
        z: 1
        sourceComponent: AdminConsoleWindow { area: home.b.admin }
    }

    // The label of the hovered rail button, last so that it lies above everything. It is placed
    // in the rail's frame, so it follows the rail down when something takes room above it.
    Loader {
        objectName: "RailTooltip"
        active: rail.hover_text.length > 0
        visible: active
        x: 80
        y: rail.y + rail.hover_y + 11
        sourceComponent: RailTooltip { text: rail.hover_text }
    }
}
