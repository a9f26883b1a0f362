import QtQuick

// The member column at the right edge of the home view: a 4 px resize handle, then the collapsed
// rail or the member panel. It keeps nothing: the width and the collapsed state come from the
// window, and every action goes back through its five callbacks.
Item {
    id: dock
    property var online_members: null
    property var offline_members: null
    property var bot_members: null
    property int member_list_online_count: 0
    property int member_list_total_count: 0
    property bool member_list_collapsed: true
    property real member_panel_width: 220

    signal resize_started()
    //! The pointer's x in the window while the handle is held: the handle moves with the panel's
    //! edge as it widens, so only a fixed frame gives the drag a steady measure.
    signal resized(real x)
    signal resize_ended()
    signal toggle_requested()
    signal open_member_profile(string user_id)

    implicitWidth: 4 + (member_list_collapsed ? 28 : member_panel_width)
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
            onPressed: dock.resize_started()
            onPositionChanged: (mouse) => {
                if (pressed) dock.resized(mapToItem(null, mouse.x, mouse.y).x);
            }
            onReleased: dock.resize_ended()
            // A drag the window takes away still ends, so the width it reached is kept and saved.
            onCanceled: dock.resize_ended()
        }
    }

    Loader {
        objectName: "MemberPanelRail"
        active: dock.member_list_collapsed
        visible: active
        x: 4
        width: 28
        height: dock.height
        sourceComponent: MemberPanelRail {
            member_list_total_count: dock.member_list_total_count
            onToggle_requested: dock.toggle_requested()
        }
    }

    Loader {
        objectName: "MemberListPanel"
        active: !dock.member_list_collapsed
        visible: active
        x: 4
        width: dock.member_panel_width
        height: dock.height
        sourceComponent: MemberListPanel {
            online_members: dock.online_members
            offline_members: dock.offline_members
            bot_members: dock.bot_members
            member_list_online_count: dock.member_list_online_count
            member_list_total_count: dock.member_list_total_count
            member_panel_width: dock.member_panel_width
            onToggle_requested: dock.toggle_requested()
            onOpen_member_profile: (user_id) => dock.open_member_profile(user_id)
        }
    }
}
