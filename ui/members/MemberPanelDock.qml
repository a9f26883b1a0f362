import QtQuick
import Quorvane

// The member column at the right edge of the home view: a 4 px resize handle, then the collapsed
// rail or the member panel. It keeps nothing: the width, the collapsed state and the member
// groups are the home area's, and every action is one of its callbacks. While the handle is held
// the area is given the pointer's x in the window: the handle moves with the panel's edge as it
// widens, so only a fixed frame gives the drag a steady measure.
Item {
    id: dock
    //! The home area of the window interface.
    required property HomeArea area
    //! The window has no room for the panel beside a usable chat area: the rail stands in its place.
    property bool squeezed: false
    readonly property bool collapsed: area.members_panel_collapsed || squeezed

    implicitWidth: 4 + (collapsed ? 28 : area.members_panel_width)
    width: implicitWidth

    Rectangle {
        id: handle
        objectName: "MemberPanelHandle"
        x: 0
        y: 0
        width: 4
        height: dock.height
        color: handle_area.containsMouse || handle_area.pressed ? Theme.border_strong : Theme.transparent
        Behavior on color { ColorAnimation { duration: 140 } }

        MouseArea {
            id: handle_area
            objectName: "MemberPanelHandleArea"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            cursorShape: Qt.SplitHCursor
            onPressed: dock.area.begin_members_panel_resize()
            onPositionChanged: (mouse) => {
                if (pressed) dock.area.members_panel_resize_moved(mapToItem(null, mouse.x, mouse.y).x);
            }
            onReleased: dock.area.end_members_panel_resize()
            // A drag the window takes away still ends, so the width it reached is kept and saved.
            onCanceled: dock.area.end_members_panel_resize()
        }
    }

    Loader {
        objectName: "MemberPanelRail"
        active: dock.collapsed
        visible: active
        x: 4
        width: 28
        height: dock.height
        sourceComponent: MemberPanelRail {
            member_list_total_count: dock.area.member_count
            onToggle_requested: dock.area.toggle_members_panel()
        }
    }

    Loader {
        objectName: "MemberListPanel"
        active: !dock.collapsed
        visible: active
        x: 4
        width: dock.area.members_panel_width
        height: dock.height
        sourceComponent: MemberListPanel {
            online_members: dock.area.members_online
            offline_members: dock.area.members_offline
            bot_members: dock.area.members_bots
            member_list_online_count: dock.area.members_online_count
            member_list_total_count: dock.area.member_count
            member_panel_width: dock.area.members_panel_width
            onToggle_requested: dock.area.toggle_members_panel()
            onOpen_member_profile: (user_id) => dock.area.home_open_profile(user_id)
            onRows_in_view: (first, last) => dock.area.members_in_view(first, last)
        }
    }
}
