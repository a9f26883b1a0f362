import QtQuick
import QtQuick.Layouts

// The full-window editor of the selected server: a header with the way back, a column of the six
// tabs and the pages of the chosen tab. It keeps no state of its own: the host binds every input
// to the window's property and forwards every signal to its callback.
Rectangle {
    id: win
    // The tab and the header.
    property int tab: 0
    property string name: ""
    property string initial: ""
    property string icon: ""
    property string summary: ""
    // The status line of the pages and its kind.
    property string status: ""
    property bool status_is_error: false
    // Overview.
    property bool is_owner: false
    property string name_input: ""
    property bool icon_busy: false
    property bool is_platform_admin: false
    property string custom_slug: ""
    property string custom_slug_input: ""
    // Channels and their overwrites.
    property var channels: null
    property bool has_several_channels: false
    property bool can_manage_channels: false
    property string new_channel_name: ""
    property bool new_channel_voice: false
    property string rename_channel_name: ""
    property string channel_delete_confirm_id: ""
    property string channel_deleting_id: ""
    property string overwrite_channel_name: ""
    property var overwrite_roles: null
    property var overwrite_rows: null
    // Members and roles.
    property var members: null
    property bool can_kick_members: false
    property bool transfer_busy: false
    property var roles: null
    property bool can_manage_roles: false
    property string new_role_name: ""
    property string role_name_input: ""
    property string role_color: ""
    property bool role_is_default: false
    property var role_permissions: null
    property bool role_delete_pending: false
    // Invites and the danger zone.
    property string invite_code: ""
    property string invite_qr: ""
    property bool invite_qr_shown: false
    property bool invites_paused: false
    property bool invites_paused_busy: false
    property bool delete_confirm_open: false
    property bool deleting: false

    signal back_clicked()
    signal select_tab(int tab)
    signal name_edited(string text)
    signal save_name_clicked()
    signal pick_icon_clicked()
    signal remove_icon_clicked()
    signal custom_slug_edited(string text)
    signal save_custom_slug_clicked()
    signal clear_custom_slug_clicked()
    signal new_channel_name_edited(string text)
    signal toggle_new_channel_voice()
    signal create_channel_clicked()
    signal start_channel_rename(string channel_id, string name)
    signal rename_channel_name_edited(string text)
    signal save_channel_name_clicked()
    signal cancel_channel_rename()
    signal move_channel_up(string channel_id)
    signal move_channel_down(string channel_id)
    signal ask_delete_channel(string channel_id)
    signal delete_channel_clicked(string channel_id)
    signal open_overwrites(string channel_id)
    signal select_overwrite_role(string role_id)
    signal set_overwrite_state_clicked(int bit, int state)
    signal close_overwrites()
    signal kick_member_clicked(string user_id)
    signal mute_member_clicked(string user_id, int hours)
    signal unmute_member_clicked(string user_id)
    signal pick_member_role(string user_id)
    signal toggle_member_role_clicked(string user_id, string role_id)
    signal transfer_ownership_clicked(string user_id)
    signal new_role_name_edited(string text)
    signal create_role_clicked()
    signal edit_role(string role_id)
    signal close_role_editor()
    signal role_name_edited(string text)
    signal save_role_clicked()
    signal set_role_color(string role_id, string color)
    signal toggle_role_permission(string role_id, int bit)
    signal request_role_delete(string role_id)
    signal cancel_role_delete()
    signal delete_role_clicked(string role_id)
    signal copy_invite_code_clicked(string code)
    signal copy_invite_link_clicked(string code)
    signal regenerate_invite_clicked()
    signal show_invite_qr()
    signal hide_invite_qr()
    signal toggle_invites_paused()
    signal toggle_delete_confirm()
    signal delete_server_clicked()

    // The tabs: title and subtitle of each row, in tab order. The Overview names the custom
    // address only where the page shows one: the field for platform admins, else a set address.
    readonly property var tab_rows: [
        {title: "Overview", subtitle: win.is_platform_admin ? "Name, icon, vanity URL"
                                      : win.custom_slug !== "" ? "Name, icon, custom URL" : "Name, icon"},
        {title: "Channels", subtitle: "Order, perms, rename"},
        {title: "Members", subtitle: "Assign roles, kick"},
        {title: "Roles", subtitle: "Create roles, edit permissions"},
        {title: "Invites", subtitle: "Share join codes"},
        {title: "Danger Zone", subtitle: "Irreversible actions"}
    ]
    readonly property int danger_tab: 5

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The header: the way back, the server's picture, its name and summary.
        Rectangle {
            objectName: "ServerSettingsHeader"
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            color: Theme.panel

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12

                LinkText {
                    objectName: "BackButton"
                    text: "\u2190 Back"
                    onClicked: win.back_clicked()
                }
                Avatar {
                    objectName: "HeaderAvatar"
                    size: 36
                    initial: win.initial
                    image: win.icon
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "HeaderTitle"
                        Layout.fillWidth: true
                        text: win.name + " \u00B7 Settings"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.font_medium
                        font.pixelSize: Theme.font_fixed_16
                        color: Theme.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        objectName: "HeaderSummary"
                        Layout.fillWidth: true
                        text: win.summary
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.font_regular
                        font.pixelSize: Theme.font_fixed_12
                        color: Theme.text_muted
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.border
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // The tabs.
            Rectangle {
                objectName: "ServerSettingsNavigation"
                Layout.preferredWidth: 240
                Layout.fillHeight: true
                color: Theme.panel

                Column {
                    x: 12
                    y: 16
                    width: parent.width - 24
                    spacing: 4

                    SettingsSectionCaption {
                        text: "SERVER SETTINGS"
                        leftPadding: 8
                        bottomPadding: 8
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Repeater {
                        model: win.tab_rows
                        delegate: ButtonBase {
                            id: row
                            required property var modelData
                            required property int index
                            readonly property bool selected: win.tab === index
                            readonly property bool danger: index === win.danger_tab
                            objectName: "TabRow" + index
                            label: modelData.title
                            width: parent.width
                            height: 48
                            corner: UiScale.radius_8
                            onClicked: win.select_tab(index)

                            Rectangle {
                                anchors.fill: parent
                                radius: UiScale.radius_8
                                color: row.selected ? Theme.selected : row.hovered ? Theme.hover : Theme.hover_clear
                                Behavior on color { ColorAnimation { duration: 120 } }
                            }
                            Column {
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 24
                                Text {
                                    text: row.modelData.title
                                    textFormat: Text.PlainText
                                    font.family: row.selected ? Theme.font_medium : Theme.font_regular
                                    font.pixelSize: Theme.font_fixed_14
                                    color: row.danger ? Theme.danger : row.selected || row.hovered ? Theme.text : Theme.text_muted
                                    Accessible.ignored: true
                                }
                                Text {
                                    objectName: "TabSubtitle"
                                    text: row.modelData.subtitle
                                    textFormat: Text.PlainText
                                    font.family: Theme.font_regular
                                    font.pixelSize: Theme.font_fixed_11
                                    color: row.danger ? Theme.danger_muted : Theme.text_muted
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                }
            }

            // The pages of the chosen tab, scrolled when taller than the pane.
            Flickable {
                id: pane
                objectName: "ServerSettingsContent"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: pages.implicitHeight + 48
                boundsBehavior: Flickable.StopAtBounds

                ColumnLayout {
                    id: pages
                    x: 24
                    y: 24
                    width: pane.width - 48
                    spacing: 20

                    Loader {
                        objectName: "OverviewPageSlot"
                        Layout.fillWidth: true
                        active: win.tab === 0
                        visible: active
                        sourceComponent: ServerOverviewPage { settings: win }
                    }
                    Loader {
                        objectName: "CustomUrlEditorSlot"
                        Layout.fillWidth: true
                        active: win.tab === 0 && win.is_platform_admin
                        visible: active
                        sourceComponent: CustomUrlEditor { settings: win }
                    }
                    Loader {
                        objectName: "CustomUrlReadOnlySlot"
                        Layout.fillWidth: true
                        active: win.tab === 0 && !win.is_platform_admin && win.custom_slug !== ""
                        visible: active
                        sourceComponent: CustomUrlReadOnly { settings: win }
                    }
                    Loader {
                        objectName: "ChannelsPageSlot"
                        Layout.fillWidth: true
                        active: win.tab === 1
                        visible: active
                        sourceComponent: ChannelsPage { settings: win }
                    }
                    Loader {
                        objectName: "ChannelListEditorSlot"
                        Layout.fillWidth: true
                        active: win.tab === 1
                        visible: active
                        sourceComponent: ChannelListEditor { settings: win }
                    }
                    Loader {
                        objectName: "MembersPageSlot"
                        Layout.fillWidth: true
                        active: win.tab === 2
                        visible: active
                        sourceComponent: MembersPage { settings: win }
                    }
                    Loader {
                        objectName: "RolesPageSlot"
                        Layout.fillWidth: true
                        active: win.tab === 3
                        visible: active
                        sourceComponent: RolesPage { settings: win }
                    }
                    Loader {
                        objectName: "InvitesPageSlot"
                        Layout.fillWidth: true
                        active: win.tab === 4
                        visible: active
                        sourceComponent: InvitesPage { settings: win }
                    }
                    Loader {
                        objectName: "DangerZonePageSlot"
                        Layout.fillWidth: true
                        active: win.tab === 5
                        visible: active
                        sourceComponent: DangerZonePage { settings: win }
                    }
                }
            }
        }
    }
}
