import QtQuick

// The members in three groups, always in this order: ONLINE, OFFLINE, BOTS. A group without
// members is left out, caption included; a gap stands before the offline and the bot group.
Column {
    id: body
    property var online_members: null
    property var offline_members: null
    property var bot_members: null
    property real member_panel_width: 220
    signal open_member_profile(string user_id)

    readonly property int online_count: online_counter.count
    readonly property int offline_count: offline_counter.count
    readonly property int bot_count: bot_counter.count

    width: member_panel_width
    spacing: 0

    ModelCount { id: online_counter; model: body.online_members }
    ModelCount { id: offline_counter; model: body.offline_members }
    ModelCount { id: bot_counter; model: body.bot_members }

    Loader {
        objectName: "OnlineGroupHeader"
        active: body.online_count > 0
        visible: active
        width: body.member_panel_width
        height: active ? 28 : 0
        sourceComponent: MemberGroupHeader {
            text: "ONLINE \u2014 " + body.online_count
            color: Theme.presence_online
        }
    }
    Repeater {
        objectName: "OnlineMemberRows"
        model: body.online_members
        delegate: MemberRow {
            objectName: "MemberRow"
            member: model
            member_panel_width: body.member_panel_width
            onMember_clicked: (user_id) => body.open_member_profile(user_id)
        }
    }

    Loader {
        objectName: "OfflineGroupGap"
        active: body.offline_count > 0
        visible: active
        width: body.member_panel_width
        height: active ? 8 * UiScale.scale : 0
        sourceComponent: Item {}
    }
    Loader {
        objectName: "OfflineGroupHeader"
        active: body.offline_count > 0
        visible: active
        width: body.member_panel_width
        height: active ? 28 : 0
        sourceComponent: MemberGroupHeader { text: "OFFLINE \u2014 " + body.offline_count }
    }
    Repeater {
        objectName: "OfflineMemberRows"
        model: body.offline_members
        delegate: MemberRow {
            objectName: "MemberRow"
            member: model
            member_panel_width: body.member_panel_width
            onMember_clicked: (user_id) => body.open_member_profile(user_id)
        }
    }

    Loader {
        objectName: "BotsGroupGap"
        active: body.bot_count > 0
        visible: active
        width: body.member_panel_width
        height: active ? 8 * UiScale.scale : 0
        sourceComponent: Item {}
    }
    Loader {
        objectName: "BotsGroupHeader"
        active: body.bot_count > 0
        visible: active
        width: body.member_panel_width
        height: active ? 28 : 0
        sourceComponent: MemberGroupHeader {
            text: "BOTS \u2014 " + body.bot_count
            color: Theme.accent
        }
    }
    Repeater {
        objectName: "BotMemberRows"
        model: body.bot_members
        delegate: MemberRow {
            objectName: "MemberRow"
            member: model
            member_panel_width: body.member_panel_width
            onMember_clicked: (user_id) => body.open_member_profile(user_id)
        }
    }
}
