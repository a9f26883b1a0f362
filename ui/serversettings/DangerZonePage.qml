import QtQuick
import QtQuick.Layouts
import Quorvane

// The Danger Zone tab: the owner deletes the server after one more question; both answers are
// held while the deletion runs. Everybody else reads who may.
ServerSettingsCard {
    id: page
    required property ServerSettingsArea settings

    border.color: Theme.danger_muted

    Text {
        text: "Danger Zone"
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_fixed_16
        color: Theme.danger
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HintText { text: "Deleting the server removes its channels, messages, roles and members. This action is permanent." }
    HintText {
        objectName: "DeleteOwnerOnlyHint"
        visible: !page.settings.server_settings_is_owner
        size: Theme.font_fixed_11
        text: "Only the server owner can delete this server."
    }
    CompactButton {
        objectName: "DeleteServerButton"
        visible: page.settings.server_settings_is_owner && !page.settings.server_delete_confirm
        danger: true
        label: "Delete server"
        Layout.preferredWidth: 140
        onClicked: page.settings.toggle_delete_server_confirm()
    }
    Rectangle {
        objectName: "DeleteServerConfirm"
        visible: page.settings.server_settings_is_owner && page.settings.server_delete_confirm
        Layout.fillWidth: true
        implicitHeight: confirm_column.implicitHeight + 32
        radius: Theme.radius_4
        color: Theme.danger_fill
        border.width: 1
        border.color: Theme.danger_muted
        ColumnLayout {
            id: confirm_column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: page.settings.server_deleting ? "Deleting the server\u2026" : "Are you sure you want to delete this server?"
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_fixed_13
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                spacing: 10
                CompactButton {
                    objectName: "DeleteServerYesButton"
                    danger: true
                    label: "Yes, delete forever"
                    enabled: !page.settings.server_deleting
                    onClicked: page.settings.delete_server()
                }
                CompactButton {
                    objectName: "DeleteServerCancelButton"
                    label: "Cancel"
                    enabled: !page.settings.server_deleting
                    onClicked: page.settings.toggle_delete_server_confirm()
                }
            }
        }
    }
    StatusLine { settings: page.settings }
}
