import QtQuick
import QtQuick.Layouts
import Quorvane

// Every channel of the server with the actions the user's rights allow: move within its kind,
// the role overwrites, rename in place and delete after a confirmation.
ServerSettingsCard {
    id: editor
    required property ServerSettingsArea settings

    ModelCount {
        id: count
        model: editor.settings.server_settings_channels
    }

    FieldCaption {
        objectName: "ChannelListCaption"
        text: "All channels (" + count.count + ")"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HintText {
        objectName: "ChannelListEmptyText"
        visible: count.count === 0
        size: Theme.font_fixed_13
        text: "No channels yet \u2014 create one above."
    }
    Repeater {
        model: editor.settings.server_settings_channels
        delegate: Rectangle {
            id: entry
            required property string id
            required property string name
            required property bool can_move_up
            required property bool can_move_down
            required property bool is_announcement
            required property bool is_system
            required property bool is_voice
            required property bool renaming
            required property bool editing_overwrites
            readonly property ServerSettingsArea settings: editor.settings
            readonly property bool manage: settings.server_settings_can_manage_channels
            readonly property bool confirming: settings.channel_delete_confirm_id === id
            readonly property bool deleting: settings.channel_deleting_id === id

            objectName: "ChannelEntry_" + name
            Layout.fillWidth: true
            implicitHeight: parts.implicitHeight
            radius: UiScale.radius_8
            border.width: 1
            border.color: editing_overwrites ? Theme.accent : Theme.border
            color: editing_overwrites ? Theme.accent_tint : Theme.sunken

            ColumnLayout {
                id: parts
                width: parent.width
                spacing: 0

                RowLayout {
                    objectName: "ChannelEditRow"
                    visible: !entry.renaming
                    Layout.fillWidth: true
                    Layout.margins: 12
                    spacing: 8

                    // A voice channel's speaker, as in the channel list; "!" or "#" for the others.
                    // Made while it shows, so its picture is drawn at its size.
                    Loader {
                        objectName: "ChannelVoiceMark"
                        active: entry.is_voice && !entry.is_announcement
                        visible: active
                        Layout.preferredWidth: 15
                        Layout.preferredHeight: 14
                        sourceComponent: ChannelRowBody { color: Theme.text_muted }
                    }
                    Text {
                        objectName: "ChannelKindMark"
                        visible: !(entry.is_voice && !entry.is_announcement)
                        text: entry.is_announcement ? "!" : "#"
                        textFormat: Text.PlainText
                        font.family: Theme.font_regular
                        font.pixelSize: Theme.font_fixed_14
                        color: entry.is_announcement ? Theme.warning : Theme.text_muted
                        Accessible.ignored: true
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            objectName: "ChannelName"
                            Layout.fillWidth: true
                            text: entry.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.font_regular
                            font.pixelSize: Theme.font_fixed_14
                            color: Theme.text
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            Layout.fillWidth: true
                            text: entry.is_announcement ? "Announcements \u00B7 staff write, everyone read"
                                                        : entry.is_voice ? "Voice channel" : "Text channel"
                            textFormat: Text.PlainText
                            font.family: Theme.font_regular
                            font.pixelSize: Theme.font_fixed_11
                            color: Theme.text_muted
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    CompactButton {
                        objectName: "ChannelMoveUpButton"
                        visible: entry.manage && entry.can_move_up && !entry.confirming
                        label: "\u2191"
                        accessible_name: "Move " + entry.name + " up"
                        Layout.preferredWidth: 36
                        onClicked: entry.settings.server_settings_move_channel_up(entry.id)
                    }
                    CompactButton {
                        objectName: "ChannelMoveDownButton"
                        visible: entry.manage && entry.can_move_down && !entry.confirming
                        label: "\u2193"
                        accessible_name: "Move " + entry.name + " down"
                        Layout.preferredWidth: 36
                        onClicked: entry.settings.server_settings_move_channel_down(entry.id)
                    }
                    CompactButton {
                        objectName: "ChannelPermsButton"
                        visible: entry.settings.server_settings_can_manage_roles && !entry.confirming
                        label: entry.editing_overwrites ? "Close perms" : "Permissions"
                        accessible_name: label + " of " + entry.name
                        onClicked: entry.editing_overwrites ? entry.settings.close_channel_overwrites()
                                                            : entry.settings.open_channel_overwrites(entry.id)
                    }
                    CompactButton {
                        objectName: "ChannelRenameButton"
                        visible: entry.manage && !entry.is_system && !entry.confirming
                        label: "Rename"
                        accessible_name: "Rename " + entry.name
                        onClicked: entry.settings.start_channel_rename(entry.id, entry.name)
                    }
                    CompactButton {
                        objectName: "ChannelDeleteButton"
                        visible: entry.manage && entry.settings.server_settings_has_several_channels && !entry.is_system && !entry.confirming
                        danger: true
                        label: entry.deleting ? "Deleting\u2026" : "Delete"
                        accessible_name: "Delete " + entry.name
                        busy: entry.settings.channel_deleting_id !== ""
                        onClicked: entry.settings.ask_delete_channel(entry.id)
                    }
                    // The question before a channel and its messages go.
                    Text {
                        objectName: "ChannelDeleteQuestion"
                        visible: entry.confirming
                        text: "Delete this channel?"
                        textFormat: Text.PlainText
                        font.family: Theme.font_regular
                        font.pixelSize: Theme.font_fixed_12
                        color: Theme.danger
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    CompactButton {
                        objectName: "ChannelDeleteConfirmButton"
                        visible: entry.confirming
                        danger: true
                        label: "Yes, delete"
                        accessible_name: "Yes, delete " + entry.name
                        busy: entry.settings.channel_deleting_id !== ""
                        onClicked: entry.settings.delete_channel(entry.id)
                    }
                    CompactButton {
                        objectName: "ChannelDeleteCancelButton"
                        visible: entry.confirming
                        label: "Cancel"
                        accessible_name: "Keep " + entry.name
                        onClicked: entry.settings.ask_delete_channel("")
                    }
                }

                // The rename form in the row's place.
                RowLayout {
                    objectName: "ChannelRenameForm"
                    visible: entry.renaming
                    Layout.fillWidth: true
                    Layout.margins: 10
                    spacing: 8
                    // Typing after Rename goes into the name, not into the field that had the keyboard.
                    onVisibleChanged: if (visible) rename_field.input.forceActiveFocus()
                    DialogField {
                        id: rename_field
                        Layout.fillWidth: true
                        input_name: "ChannelRenameInput"
                        placeholder_name: "ChannelRenamePlaceholder"
                        placeholder: "channel-name"
                        text: entry.settings.channel_rename_text
                        onEdited: (text) => entry.settings.channel_rename_text_edited(text)
                        onAccepted: entry.settings.rename_channel()
                    }
                    CompactButton {
                        objectName: "ChannelRenameSaveButton"
                        accent: true
                        label: "Save"
                        Layout.preferredWidth: 70
                        onClicked: entry.settings.rename_channel()
                    }
                    CompactButton {
                        objectName: "ChannelRenameCancelButton"
                        label: "Cancel"
                        Layout.preferredWidth: 80
                        Layout.alignment: Qt.AlignTop
                        onClicked: entry.settings.cancel_channel_rename()
                    }
                }

                Loader {
                    objectName: "OverwriteEditorSlot"
                    Layout.fillWidth: true
                    active: entry.editing_overwrites
                    visible: active
                    sourceComponent: OverwritePermissionGrid { settings: entry.settings }
                }
            }
        }
    }
}
