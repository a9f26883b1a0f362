import QtQuick
import QtQuick.Layouts
import Quorvane

// The full-window editor of the selected server: a header with the way back, a column of the six
// tabs and the pages of the chosen tab. It keeps no state of its own: every value comes from the
// window interface's server settings area, which the host hands over, and every action is one of
// its callbacks.
Rectangle {
    id: win
    //! The server settings area of the window interface: every value the pages show and every
    //! action they take.
    required property ServerSettingsArea area

    // The tabs: title and subtitle of each row, in tab order. The Overview names the custom
    // address only where the page shows one: the field for platform admins, else a set address.
    readonly property var tab_rows: [
        {title: "Overview", subtitle: win.area.server_settings_is_staff ? "Name, icon, vanity URL"
                                      : win.area.server_settings_slug !== "" ? "Name, icon, custom URL" : "Name, icon"},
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
                    onClicked: win.area.server_settings_close()
                }
                Avatar {
                    objectName: "HeaderAvatar"
                    size: 36
                    initial: win.area.server_settings_initial
                    image: win.area.server_settings_icon
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "HeaderTitle"
                        Layout.fillWidth: true
                        text: win.area.server_settings_name + " \u00B7 Settings"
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
                        text: win.area.server_settings_summary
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
                            readonly property bool selected: win.area.server_settings_tab === index
                            readonly property bool danger: index === win.danger_tab
                            objectName: "TabRow" + index
                            label: modelData.title
                            width: parent.width
                            height: 48
                            corner: UiScale.radius_8
                            onClicked: win.area.set_server_settings_tab(index)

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
                        active: win.area.server_settings_tab === 0
                        visible: active
                        sourceComponent: ServerOverviewPage { settings: win.area }
                    }
                    Loader {
                        objectName: "CustomUrlEditorSlot"
                        Layout.fillWidth: true
                        active: win.area.server_settings_tab === 0 && win.area.server_settings_is_staff
                        visible: active
                        sourceComponent: CustomUrlEditor { settings: win.area }
                    }
                    Loader {
                        objectName: "CustomUrlReadOnlySlot"
                        Layout.fillWidth: true
                        active: win.area.server_settings_tab === 0 && !win.area.server_settings_is_staff && win.area.server_settings_slug !== ""
                        visible: active
                        sourceComponent: CustomUrlReadOnly { settings: win.area }
                    }
                    Loader {
                        objectName: "ChannelsPageSlot"
                        Layout.fillWidth: true
                        active: win.area.server_settings_tab === 1
                        visible: active
                        sourceComponent: ChannelsPage { settings: win.area }
                    }
                    Loader {
                        objectName: "ChannelListEditorSlot"
                        Layout.fillWidth: true
                        active: win.area.server_settings_tab === 1
                        visible: active
                        sourceComponent: ChannelListEditor { settings: win.area }
                    }
                    Loader {
                        objectName: "MembersPageSlot"
                        Layout.fillWidth: true
                        active: win.area.server_settings_tab === 2
                        visible: active
                        sourceComponent: MembersPage { settings: win.area }
                    }
                    Loader {
                        objectName: "RolesPageSlot"
                        Layout.fillWidth: true
                        active: win.area.server_settings_tab === 3
                        visible: active
                        sourceComponent: RolesPage { settings: win.area }
                    }
                    Loader {
                        objectName: "InvitesPageSlot"
                        Layout.fillWidth: true
                        active: win.area.server_settings_tab === 4
                        visible: active
                        sourceComponent: InvitesPage { settings: win.area }
                    }
                    Loader {
                        objectName: "DangerZonePageSlot"
                        Layout.fillWidth: true
                        active: win.area.server_settings_tab === 5
                        visible: active
                        sourceComponent: DangerZonePage { settings: win.area }
                    }
                }
            }
        }
    }
}
