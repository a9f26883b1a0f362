import QtQuick
import QtQuick.Layouts
import Quorvane

// The Members tab: every member with the moderation the user's rights allow (mutes, kick), the
// role grants of one member at a time, and for the owner the hand-over of the server.
ServerSettingsCard {
    id: page
    required property ServerSettingsArea settings
    readonly property bool can_roles: settings.server_settings_can_manage_roles
    readonly property bool can_kick: settings.server_settings_can_kick
    // The mutes a moderator picks from: label and hours.
    readonly property var mutes: [
        {label: "Mute 1h", hours: 1, name: "Mute1hButton"},
        {label: "Mute 24h", hours: 24, name: "Mute24hButton"},
        {label: "Mute 7d", hours: 168, name: "Mute7dButton"},
        {label: "Mute 30d", hours: 720, name: "Mute30dButton"}
    ]

    ModelCount {
        id: count
        model: page.settings.server_settings_members
    }

    SettingsSectionCaption {
        objectName: "MembersCaption"
        text: "Members (" + count.count + ")"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HintText {
        text: page.can_roles || page.can_kick
              ? "Mute or kick members, and open a member's roles with \u201C+ Add role\u201D to grant or take one."
              : "Roles are managed by members with the Manage Roles permission."
    }
    HintText {
        objectName: "MembersLoadingText"
        visible: count.count === 0
        size: Theme.font_fixed_13
        text: "Loading members\u2026"
    }
    Repeater {
        model: page.settings.server_settings_members
        delegate: Item {
            id: card
            required property string id
            required property string display_name
            required property string username
            required property string initial
            required property string role_summary
            required property string avatar
            required property color color
            required property bool is_owner
            required property bool selected
            required property var roles
            readonly property ServerSettingsArea settings: page.settings
            readonly property bool has_bar: !is_owner && (page.can_roles || page.can_kick || settings.server_settings_is_owner)
            // The owner's hand-over asks once more before it goes.
            property bool confirm_transfer: false

            objectName: "MemberCard_" + username
            Layout.fillWidth: true
            implicitHeight: rows.implicitHeight + 20

            Rectangle {
                anchors.fill: parent
                radius: UiScale.radius_8
                color: Theme.sunken
                border.width: 1
                border.color: Theme.border
            }

            ColumnLayout {
                id: rows
                x: 12
                y: 10
                width: parent.width - 24
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Avatar {
                        size: 36
                        initial: card.initial
                        image: card.avatar
                        color: card.color
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: card.display_name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.font_medium
                            font.pixelSize: Theme.font_fixed_14
                            color: Theme.text
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            objectName: "MemberDetail"
                            Layout.fillWidth: true
                            text: "@" + card.username + " \u00B7 " + card.role_summary
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.font_regular
                            font.pixelSize: Theme.font_fixed_11
                            color: Theme.text_muted
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    Badge {
                        objectName: "OwnerBadge"
                        visible: card.is_owner
                        text: "OWNER"
                    }
                }

                Flow {
                    objectName: "MemberActionBar"
                    visible: card.has_bar
                    Layout.fillWidth: true
                    spacing: 6
                    CompactButton {
                        objectName: "RoleListToggle"
                        visible: page.can_roles
                        label: card.selected ? "Close" : "+ Add role"
                        accessible_name: card.selected ? "Close the roles of " + card.display_name
                                                       : "Add a role to " + card.display_name
                        onClicked: card.settings.toggle_member_role_list(card.id)
                    }
                    Repeater {
                        model: page.can_kick ? page.mutes : []
                        delegate: CompactButton {
                            required property var modelData
                            objectName: modelData.name
                            label: modelData.label
                            accessible_name: modelData.label + " " + card.display_name
                            onClicked: card.settings.mute_member(card.id, modelData.hours)
                        }
                    }
                    CompactButton {
                        objectName: "UnmuteButton"
                        visible: page.can_kick
                        label: "Unmute"
                        accessible_name: "Unmute " + card.display_name
                        onClicked: card.settings.unmute_member(card.id)
                    }
                    CompactButton {
                        objectName: "KickButton"
                        visible: page.can_kick
                        danger: true
                        label: "Kick"
                        accessible_name: "Kick " + card.display_name
                        onClicked: card.settings.kick_member(card.id)
                    }
                    CompactButton {
                        objectName: "TransferOwnershipButton"
                        visible: card.settings.server_settings_is_owner
                        danger: true
                        // As wide as its confirming label from the start: the question does
                        // not move the button, or carry it to a new line, under the pointer.
                        width: Math.max(implicitWidth, confirm_label.implicitWidth + 24)
                        Text {
                            id: confirm_label
                            visible: false
                            font.family: Theme.font_medium
                            font.pixelSize: Theme.font_12
                            text: "Yes, make owner"
                            Accessible.ignored: true
                        }
                        label: card.confirm_transfer ? "Yes, make owner" : "Make owner"
                        accessible_name: card.confirm_transfer ? "Yes, make " + card.display_name + " the owner"
                                                               : "Make " + card.display_name + " the owner"
                        busy: card.settings.server_transfer_busy
                        onClicked: {
                            if (card.confirm_transfer) card.settings.transfer_ownership(card.id);
                            card.confirm_transfer = !card.confirm_transfer;
                        }
                    }
                }

                // The member's roles: a chip per role other than the default one.
                ColumnLayout {
                    objectName: "RoleGrantList"
                    visible: card.selected && page.can_roles && !card.is_owner
                    Layout.fillWidth: true
                    spacing: 8
                    HintText {
                        size: Theme.font_fixed_11
                        text: "Click a role to grant or take it."
                    }
                    HintText {
                        visible: card.roles.length === 0
                        size: Theme.font_fixed_11
                        text: "No custom roles yet \u2014 create one in the Roles tab."
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: card.roles
                            delegate: CompactButton {
                                required property var modelData
                                objectName: "RoleChip_" + modelData.name
                                label: (modelData.granted ? "\u2713 " : "+ ") + modelData.name
                                accessible_name: (modelData.granted ? "Take " : "Grant ") + modelData.name
                                                 + (modelData.granted ? " from " : " to ") + card.display_name
                                // A chip whose change is under way takes no click.
                                busy: modelData.pending
                                onClicked: card.settings.toggle_member_role(card.id, modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }
    StatusLine { settings: page.settings }
}
