import QtQuick
import QtQuick.Controls
import Quorvane

// The members in three groups, always in this order: ONLINE, OFFLINE, BOTS. A group without
// members is left out, caption included; a gap stands before the offline and the bot group. One
// list over the three models builds rows only for the members in view, however many there are;
// each group's caption is the section that opens it.
ListView {
    id: body
    property var online_members: null
    property var offline_members: null
    property var bot_members: null
    property real member_panel_width: 220
    signal open_member_profile(string user_id)
    //! The first and last rows in view and a margin around them: their members' presence is
    //! looked up, and only theirs.
    signal rows_in_view(int first, int last)

    readonly property int online_count: online_counter.count
    readonly property int offline_count: offline_counter.count
    readonly property int bot_count: bot_counter.count

    //! Moves the keyboard to the row `step` away from `index`, bringing it into view first: rows
    //! out of view have no item to take the focus. False at either end of the list.
    function focus_row(index, step) {
        const next = index + step;
        if (next < 0 || next >= count) return false;
        positionViewAtIndex(next, ListView.Contain);
        const row = itemAtIndex(next);
        if (!row) return false;
        row.forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason);
        return true;
    }

    width: member_panel_width
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { objectName: "MemberScrollBar"; policy: ScrollBar.AsNeeded }

    ModelCount { id: online_counter; model: body.online_members }
    ModelCount { id: offline_counter; model: body.offline_members }
    ModelCount { id: bot_counter; model: body.bot_members }

    model: MemberGroups {
        id: groups
        online: body.online_members
        offline: body.offline_members
        bots: body.bot_members
    }

    // Told a short while after the rows in view change (a scroll, a list that arrived, a member
    // who moved to another group): the state asks only for what it does not know fresh.
    readonly property int view_margin: 20
    onContentYChanged: view_report.restart()
    onCountChanged: view_report.restart()
    onHeightChanged: view_report.restart()
    Timer {
        id: view_report
        interval: 150
        onTriggered: {
            // A caption or a gap at either edge is no row: the nearest row inside the view counts.
            const row_at = (from, step) => {
                for (let y = from; y >= body.contentY && y < body.contentY + body.height; y += step) {
                    const i = body.indexAt(body.width / 2, y);
                    if (i >= 0) return i;
                }
                return -1;
            };
            const first = Math.max(row_at(body.contentY, 8), 0);
            const bottom = row_at(body.contentY + body.height - 1, -8);
            const last = bottom >= 0 ? bottom : body.count - 1;
            body.rows_in_view(first - body.view_margin, last + body.view_margin);
        }
    }

    section.property: "group"
    section.criteria: ViewSection.FullString
    section.delegate: Column {
        id: opening
        // The list gives a section it takes up again its new group through the context property,
        // never through a required one (Qt 6.4 left such a caption with its old group).
        readonly property string group: section
        readonly property bool first_group: group === "online"
        width: body.member_panel_width

        Loader {
            objectName: opening.first_group ? "OnlineGroupGap"
                                            : opening.group === "bots" ? "BotsGroupGap" : "OfflineGroupGap"
            active: !opening.first_group
            visible: active
            width: body.member_panel_width
            height: active ? 8 * UiScale.scale : 0
            sourceComponent: Item {}
        }
        Loader {
            objectName: opening.first_group ? "OnlineGroupHeader"
                                            : opening.group === "bots" ? "BotsGroupHeader" : "OfflineGroupHeader"
            width: body.member_panel_width
            height: 28
            sourceComponent: MemberGroupHeader {
                text: opening.first_group ? "ONLINE \u2014 " + body.online_count
                      : opening.group === "bots" ? "BOTS \u2014 " + body.bot_count
                      : "OFFLINE \u2014 " + body.offline_count
                color: opening.first_group ? Theme.presence_online
                       : opening.group === "bots" ? Theme.accent : Theme.text_muted
            }
        }
    }

    delegate: MemberRow {
        id: row
        objectName: "MemberRow"
        member_panel_width: body.member_panel_width
        onMember_clicked: (user_id) => body.open_member_profile(user_id)
        // The row with the keyboard stays in view; Tab and Backtab walk the rows in list order,
        // the ones out of view included.
        onActiveFocusChanged: if (activeFocus) body.positionViewAtIndex(index, ListView.Contain)
        Keys.onTabPressed: (event) => { event.accepted = body.focus_row(index, 1); }
        Keys.onBacktabPressed: (event) => { event.accepted = body.focus_row(index, -1); }
    }
}
