import QtQuick

// The open member column: "MEMBERS" with its collapse button, the counts line, and the scrolling
// groups of members, or "No members yet" for a server without any.
Rectangle {
    id: panel
    property var online_members: null
    property var offline_members: null
    property var bot_members: null
    property int member_list_online_count: 0
    property int member_list_total_count: 0
    property real member_panel_width: 220
    signal toggle_requested()
    signal open_member_profile(string user_id)
    signal rows_in_view(int first, int last)

    readonly property real title_row_height: 12 * UiScale.scale + Math.max(title.implicitHeight, 20) + 8 * UiScale.scale

    width: member_panel_width
    color: Theme.panel
    border.width: 1
    border.color: Theme.border

    Text {
        id: title
        objectName: "MemberPanelTitle"
        x: 12 * UiScale.scale
        y: 12 * UiScale.scale
        width: Math.max(panel.member_panel_width - 12 * UiScale.scale - 8 * UiScale.scale - 20, 0)
        height: panel.title_row_height - 12 * UiScale.scale - 8 * UiScale.scale
        text: "MEMBERS"
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        font.letterSpacing: 1.0
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ButtonBase {
        id: collapse_button
        objectName: "MemberPanelCollapseButton"
        x: panel.member_panel_width - 8 * UiScale.scale - 20
        y: 12 * UiScale.scale
        width: 20
        height: 20
        corner: Theme.radius_4
        accessible_name: "Hide members"
        onClicked: panel.toggle_requested()

        Rectangle {
            anchors.fill: parent
            radius: collapse_button.corner
            color: collapse_button.hovered ? Theme.hover : Theme.hover_clear
            Behavior on color { ColorAnimation { duration: 120 } }
        }
        Text {
            width: implicitWidth
            height: implicitHeight
            x: (20 - width) / 2
            y: (20 - height) / 2
            text: "\u00AB"
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_fixed_14
            color: collapse_button.hovered ? Theme.accent : Theme.text_muted
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
    }

    Rectangle {
        id: divider
        x: 0
        y: panel.title_row_height
        width: panel.member_panel_width
        height: 1
        color: Theme.divider
    }

    Text {
        id: counts
        objectName: "MemberCountsLine"
        x: 12 * UiScale.scale
        y: divider.y + 1 + 6
        width: Math.max(panel.member_panel_width - x, 0)
        height: implicitHeight
        text: panel.member_list_online_count + " online \u00B7 " + panel.member_list_total_count + " total"
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_10
        color: Theme.text_muted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The scroll area is the member list itself: it builds rows only for the members in view.
    StatusMemberList {
        id: scroller
        objectName: "StatusMemberList"
        x: 0
        y: counts.y + counts.height + 6
        width: panel.member_panel_width
        height: Math.max(panel.height - y, 0)
        online_members: panel.online_members
        offline_members: panel.offline_members
        bot_members: panel.bot_members
        member_panel_width: panel.member_panel_width
        onOpen_member_profile: (user_id) => panel.open_member_profile(user_id)
        onRows_in_view: (first, last) => panel.rows_in_view(first, last)
    }

    // A server without members has an empty list: the text stands at the top of the scroll area.
    Loader {
        objectName: "NoMembersText"
        active: panel.member_list_total_count === 0
        visible: active
        x: 0
        y: scroller.y
        width: panel.member_panel_width
        height: active && item ? item.implicitHeight : 0
        sourceComponent: Item {
            implicitHeight: empty_text.implicitHeight
            Text {
                id: empty_text
                x: 12 * UiScale.scale
                width: Math.max(panel.member_panel_width - x, 0)
                text: "No members yet"
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_12
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
