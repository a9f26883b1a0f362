import QtQuick
import QtQuick.Controls
import Quorvane

// The staff console over the whole home view: on a dimmed backdrop, a centred panel with the six
// platform counters, the queue of reported messages with its status tabs, and the user search
// with the reason and custom-days inputs that bans and mutes take. It shows the window's
// properties and keeps nothing of its own; every action leaves through a signal that the home
// view hands to the window's callback of the same name. Closing it is a change of section.
Item {
    id: staff_console
    //! The admin area of the window interface.
    required property AdminArea area

    // Counters.
    // The report queue.
    // Users and staff actions.


    readonly property real panel_width: Math.min(width - 40, 1120)
    readonly property real panel_height: Math.min(height - 40, 760)
    readonly property bool detail_present: !!(area.admin_user_detail && area.admin_user_detail.present)

    ModelCount { id: report_count; model: staff_console.area.reports }
    ModelCount { id: user_count; model: staff_console.area.admin_users }
    // Whether each list is shown, settled once the model's change has been told to everyone: a
    // list made while its model is still announcing an inserted row would take that row twice.
    property bool reports_listed: false
    property bool users_listed: false
    Binding { target: staff_console; property: "reports_listed"; value: report_count.count > 0; delayed: true }
    Binding { target: staff_console; property: "users_listed"; value: user_count.count > 0; delayed: true }

    Rectangle {
        objectName: "AdminConsoleBackdrop"
        anchors.fill: parent
        color: Theme.scrim_console
    }
    MouseArea {
        objectName: "AdminConsoleBackdropArea"
        anchors.fill: parent
        Accessible.ignored: true
        onClicked: staff_console.area.admin_show_direct_section()
    }

    SoftShadow {
        x: panel.x
        y: panel.y + 12
        width: panel.width
        height: panel.height
        color: Theme.shadow_deep
        blur: 32
        radius: UiScale.radius_12
    }

    Rectangle {
        id: panel
        objectName: "AdminConsolePanel"
        x: (staff_console.width - width) / 2
        y: (staff_console.height - height) / 2
        width: staff_console.panel_width
        height: staff_console.panel_height
        color: Theme.background
        border.width: 1
        border.color: Theme.border_strong
        radius: UiScale.radius_12

        // Clicks on the panel that no control takes end here, never on the backdrop.
        MouseArea {
            anchors.fill: parent
            Accessible.ignored: true
        }

        Rectangle {
            id: header
            objectName: "AdminConsoleHeader"
            width: panel.width
            height: 56
            color: Theme.panel
            radius: UiScale.radius_12

            Column {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                width: close_button.x - 12 - x
                spacing: 2
                Text {
                    objectName: "AdminConsoleTitle"
                    width: parent.width
                    text: "Admin console"
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_fixed_16
                    color: Theme.text_bright
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "AdminConsoleSubtitle"
                    width: parent.width
                    text: "Platform users, staff actions, and report queue"
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.font_fixed_11
                    color: Theme.text_muted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            FilledButton {
                id: close_button
                objectName: "AdminConsoleCloseButton"
                x: header.width - 16 - width
                y: 0
                width: implicitWidth
                height: 34
                label: "Close"
                accessible_name: "Close the admin console"
                onClicked: staff_console.area.admin_show_direct_section()
            }
            Rectangle {
                y: 55
                width: header.width
                height: 1
                color: Theme.divider
            }
        }

        Item {
            id: body
            objectName: "AdminConsoleBody"
            y: 56
            width: panel.width
            height: panel.height - 56

            Row {
                id: counters
                objectName: "AdminCounters"
                x: 18
                y: 18
                width: body.width - 36
                height: 72
                spacing: 10
                readonly property real card_width: Math.max((width - 50) / 6, 96)
                StatCard { objectName: "StatUsers"; width: counters.card_width; label: "USERS"
                           value: staff_console.area.admin_total_users; accent: Theme.stat_users }
                StatCard { objectName: "StatOnline"; width: counters.card_width; label: "ONLINE"
                           value: staff_console.area.admin_online_users; accent: Theme.stat_online }
                StatCard { objectName: "StatStaff"; width: counters.card_width; label: "STAFF"
                           value: staff_console.area.admin_staff_users; accent: Theme.stat_staff }
                StatCard { objectName: "StatBanned"; width: counters.card_width; label: "BANNED"
                           value: staff_console.area.admin_banned_users; accent: Theme.stat_banned }
                StatCard { objectName: "StatBots"; width: counters.card_width; label: "BOTS"
                           value: staff_console.area.admin_bot_users; accent: Theme.stat_bots }
                StatCard { objectName: "StatServers"; width: counters.card_width; label: "SERVERS"
                           value: staff_console.area.admin_server_count; accent: Theme.stat_servers }
            }

            Loader {
                id: notice
                objectName: "AdminConsoleNoticeLine"
                active: staff_console.area.admin_action_status.length > 0
                visible: active
                x: 18
                y: counters.y + counters.height + 14
                width: body.width - 36
                height: active && item ? item.implicitHeight : 0
                sourceComponent: Text {
                    width: notice.width
                    text: staff_console.area.admin_action_status
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.pixelSize: Theme.font_fixed_12
                    color: Theme.warning
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Item {
                id: columns
                x: 18
                y: notice.active ? notice.y + notice.height + 14 : counters.y + counters.height + 14
                width: body.width - 36
                height: body.height - y - 18
                readonly property real report_width: (width - 14) / 2.25

                // The report queue.
                Rectangle {
                    id: report_panel
                    objectName: "AdminReportPanel"
                    width: columns.report_width
                    height: columns.height
                    color: Theme.panel
                    border.width: 1
                    border.color: Theme.border
                    radius: UiScale.radius_8
                    clip: true

                    Column {
                        id: report_top
                        x: 14
                        y: 14
                        width: report_panel.width - 28
                        spacing: 10
                        Text {
                            objectName: "ReportsTitle"
                            width: parent.width
                            text: report_count.count > 0 ? "Reports (" + report_count.count + ")" : "Reports"
                            textFormat: Text.PlainText
                            font.family: Theme.font_medium
                            font.pixelSize: Theme.font_14
                            color: Theme.text
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Row {
                            objectName: "ReportTabs"
                            spacing: 6
                            height: 26
                            Repeater {
                                model: [{name: "PendingTab", label: "Pending", status: "pending"},
                                        {name: "ActionedTab", label: "Actioned", status: "actioned"},
                                        {name: "DismissedTab", label: "Dismissed", status: "dismissed"}]
                                // Highlighted while the window's filter is its status, which
                                // moves only once the core has stored the choice.
                                delegate: OutlineButton {
                                    required property var modelData
                                    readonly property bool selected: staff_console.area.admin_report_status === modelData.status
                                    objectName: modelData.name
                                    label: modelData.label
                                    accessible_name: modelData.label + " reports"
                                    fill: selected ? Theme.accent_tint : Theme.sunken
                                    Accessible.checkable: true
                                    Accessible.checked: selected
                                    onClicked: staff_console.area.admin_filter_reports(modelData.status)
                                }
                            }
                        }
                        Loader {
                            objectName: "ReportNotice"
                            active: staff_console.area.admin_reports_error.length > 0
                            visible: active
                            width: parent.width
                            height: active && item ? item.implicitHeight : 0
                            sourceComponent: Text {
                                text: staff_console.area.admin_reports_error
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.font_fixed_11
                                color: Theme.text_muted
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                    Item {
                        id: report_fill
                        x: 14
                        y: report_top.y + report_top.height + 10
                        width: report_panel.width - 28
                        height: Math.max(report_panel.height - y - 14, 50)
                        Loader {
                            objectName: "NoPendingReportsText"
                            active: !staff_console.reports_listed
                            visible: active
                            anchors.fill: parent
                            sourceComponent: EmptyBox { text: "No pending reports." }
                        }
                        Loader {
                            objectName: "ReportList"
                            active: staff_console.reports_listed
                            visible: active
                            anchors.fill: parent
                            sourceComponent: ListView {
                                id: report_list
                                objectName: "ReportListView"
                                clip: true
                                model: staff_console.area.reports
                                interactive: false
                                boundsBehavior: Flickable.StopAtBounds
                                Accessible.role: Accessible.List
                                Accessible.name: "Reports"
                                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                                // The wheel still scrolls a list that takes no drag.
                                WheelHandler {
                                    onWheel: (event) => {
                                        const top = report_list.contentHeight - report_list.height;
                                        report_list.contentY = Math.max(0, Math.min(top, report_list.contentY - event.angleDelta.y / 2));
                                    }
                                }
                                delegate: ReportCard {
                                    objectName: "ReportCard"
                                    width: report_list.width
                                    report_id: model.id
                                    reason: model.reason
                                    age: model.time
                                    reporter: model.reporter
                                    author: model.author
                                    conversation: model.conversation
                                    message: model.body
                                    onResolve: (id, action) => staff_console.area.resolve_report(id, action)
                                }
                            }
                        }
                    }
                }

                // The user search and the staff actions' inputs.
                Rectangle {
                    id: users_panel
                    objectName: "AdminUsersPanel"
                    x: report_panel.width + 14
                    width: columns.width - x
                    height: columns.height
                    color: Theme.panel
                    border.width: 1
                    border.color: Theme.border
                    radius: UiScale.radius_8
                    clip: true

                    Column {
                        id: users_top
                        x: 14
                        y: 14
                        width: users_panel.width - 28
                        spacing: 10
                        Text {
                            objectName: "UsersTitle"
                            width: parent.width
                            text: "Users"
                            textFormat: Text.PlainText
                            font.family: Theme.font_medium
                            font.pixelSize: Theme.font_14
                            color: Theme.text
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        DialogField {
                            objectName: "AdminSearchField"
                            width: parent.width
                            input_name: "AdminSearchInput"
                            placeholder_name: "UserSearchPlaceholder"
                            placeholder: "Search users\u2026"
                            text: staff_console.area.admin_user_search
                            onEdited: (text) => staff_console.area.admin_user_search_edited(text)
                        }
                        DialogField {
                            objectName: "AdminReasonField"
                            width: parent.width
                            input_name: "AdminReasonInput"
                            placeholder_name: "BanReasonPlaceholder"
                            placeholder: "Ban / mute reason (optional)\u2026"
                            text: staff_console.area.admin_reason_text
                            onEdited: (text) => staff_console.area.admin_reason_edited(text)
                        }
                        Item {
                            width: parent.width
                            height: Math.max(38, days_label.implicitHeight)
                            Text {
                                id: days_label
                                objectName: "CustomDaysLabel"
                                height: parent.height
                                text: "Custom days:"
                                textFormat: Text.PlainText
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: Theme.font_fixed_11
                                color: Theme.text_muted
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            DialogField {
                                objectName: "AdminDaysField"
                                x: days_label.implicitWidth + 8
                                width: parent.width - x
                                input_name: "AdminDaysInput"
                                placeholder_name: "CustomDaysPlaceholder"
                                placeholder: "e.g. 3"
                                text: staff_console.area.admin_custom_days_text
                                onEdited: (text) => staff_console.area.admin_custom_days_edited(text)
                            }
                        }
                    }
                    Item {
                        id: users_fill
                        x: 14
                        y: users_top.y + users_top.height + 10
                        width: users_panel.width - 28
                        height: Math.max(users_panel.height - y - 14, 50)
                        Loader {
                            objectName: "NoUsersMatchText"
                            active: !staff_console.users_listed
                            visible: active
                            anchors.fill: parent
                            sourceComponent: EmptyBox { text: "No users match your search." }
                        }
                        Loader {
                            objectName: "AdminUserList"
                            active: staff_console.users_listed
                            visible: active
                            anchors.fill: parent
                            sourceComponent: ListView {
                                id: user_list
                                objectName: "AdminUserListView"
                                clip: true
                                model: staff_console.area.admin_users
                                interactive: false
                                boundsBehavior: Flickable.StopAtBounds
                                Accessible.role: Accessible.List
                                Accessible.name: "Users"
                                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                                WheelHandler {
                                    onWheel: (event) => {
                                        const top = user_list.contentHeight - user_list.height;
                                        user_list.contentY = Math.max(0, Math.min(top, user_list.contentY - event.angleDelta.y / 2));
                                    }
                                }
                                delegate: AdminUserRow {
                                    objectName: "AdminUserRow"
                                    width: user_list.width
                                    user_id: model.id
                                    display_name: model.name
                                    username: model.username
                                    badge: model.badge
                                    badge_color: model.badge_color
                                    badge_text_color: model.badge_text_color
                                    status: model.detail
                                    banned: model.banned
                                    muted: model.muted
                                    rank_locked: model.rank_locked
                                    role: model.role
                                    can_set_rank: staff_console.area.own_is_staff
                                    onClicked: staff_console.area.open_admin_user(user_id)
                                    onSet_role: (id, role) => staff_console.area.admin_set_role(id, role)
                                    onBan_for: (id, hours) => staff_console.area.admin_admin_set_banned(id, hours)
                                    onUnban: (id) => staff_console.area.admin_lift_ban(id)
                                    onMute_for: (id, hours) => staff_console.area.admin_admin_set_muted(id, hours)
                                    onUnmute: (id) => staff_console.area.admin_lift_mute(id)
                                    onBan_custom: (id) => staff_console.area.admin_ban_for_custom_days(id)
                                    onMute_custom: (id) => staff_console.area.admin_mute_for_custom_days(id)
                                }
                            }
                        }
                    }
                }
            }
        }

        // The opened account, above the header and the body.
        Loader {
            objectName: "AdminUserDetailHost"
            active: staff_console.detail_present
            visible: active
            x: 0
            y: 0
            sourceComponent: AdminUserDetail {
                window_width: staff_console.width
                window_height: staff_console.height
                detail: staff_console.area.admin_user_detail
                rank_locked: staff_console.area.admin_detail_rank_locked
                onAdmin_close_user_detail: staff_console.area.admin_close_user_detail()
                onBan_for: (id, hours) => staff_console.area.admin_admin_set_banned(id, hours)
                onUnban: (id) => staff_console.area.admin_lift_ban(id)
                onMute_for: (id, hours) => staff_console.area.admin_admin_set_muted(id, hours)
                onUnmute: (id) => staff_console.area.admin_lift_mute(id)
                onBan_custom: (id) => staff_console.area.admin_ban_for_custom_days(id)
                onMute_custom: (id) => staff_console.area.admin_mute_for_custom_days(id)
            }
        }
    }

    // The dark box that stands in an empty list.
    component EmptyBox: Rectangle {
        property string text: ""
        color: Theme.sunken
        radius: Theme.radius_4
        Text {
            anchors.fill: parent
            text: parent.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.font_14
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
