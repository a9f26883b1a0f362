import QtQuick
import QtQuick.Layouts
import Quorvane

// The upper card of the Channels tab: what the tab does, and the row that creates a channel for a
// member who may manage channels (else who may), with the status line.
ServerSettingsCard {
    id: page
    required property ServerSettingsArea settings

    SettingsSectionCaption {
        text: "Channels"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HintText {
        text: "Reorder with \u2191/\u2193. Permissions lets you set Allow / Deny / Inherit per role. Announcements stay pinned at the top."
    }
    FieldCaption {
        visible: page.settings.server_settings_can_manage_channels
        text: "Create channel"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    RowLayout {
        objectName: "CreateChannelRow"
        visible: page.settings.server_settings_can_manage_channels
        Layout.fillWidth: true
        spacing: 8
        DialogField {
            Layout.fillWidth: true
            input_name: "NewChannelNameInput"
            placeholder_name: "ChannelNamePlaceholder"
            placeholder: "channel-name"
            text: page.settings.server_settings_new_channel_name
            onEdited: (text) => page.settings.server_settings_new_channel_name_changed(text)
            onAccepted: page.settings.server_settings_create_channel()
        }
        CompactButton {
            objectName: "ChannelKindToggle"
            label: page.settings.server_settings_new_channel_voice ? "Voice" : "Text"
            accessible_name: page.settings.server_settings_new_channel_voice ? "Channel kind: voice" : "Channel kind: text"
            Layout.preferredWidth: 70
            Layout.alignment: Qt.AlignTop
            onClicked: page.settings.server_settings_toggle_new_channel_voice()
        }
        CompactButton {
            objectName: "CreateChannelButton"
            accent: true
            label: "Create"
            Layout.preferredWidth: 90
            onClicked: page.settings.server_settings_create_channel()
        }
    }
    HintText {
        objectName: "ManageChannelsHint"
        visible: !page.settings.server_settings_can_manage_channels
        text: "Channels are managed by members with the Manage Channels permission."
    }
    StatusLine { settings: page.settings }
}
