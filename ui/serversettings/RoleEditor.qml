import QtQuick
import QtQuick.Layouts
import Quorvane

// The editor of one role: its name, its colour from the palette, its permissions, and its
// deletion after a question (the default role cannot go).
ColumnLayout {
    id: editor
    required property ServerSettingsArea settings
    required property string role_id

    spacing: 10

    FieldCaption {
        text: "Rename"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        DialogField {
            Layout.fillWidth: true
            input_name: "RoleNameInput"
            placeholder_name: "RoleNamePlaceholder"
            placeholder: "Role name"
            text: editor.settings.role_name_input
            onEdited: (text) => editor.settings.role_name_edited(text)
            onAccepted: editor.settings.save_role()
        }
        CompactButton {
            objectName: "SaveRoleButton"
            accent: true
            label: "Save"
            Layout.preferredWidth: 70
            onClicked: editor.settings.save_role()
        }
    }
    FieldCaption {
        text: "Color"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Row {
        spacing: 8
        Repeater {
            model: Theme.role_colors
            delegate: ButtonBase {
                id: swatch
                required property string modelData
                readonly property bool current: editor.settings.editing_role_color === modelData
                objectName: "RoleColorSwatch_" + modelData
                label: "Colour " + modelData
                width: 24
                height: 24
                corner: 12
                onClicked: editor.settings.set_role_color(editor.role_id, modelData)
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: current
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: swatch.modelData
                    border.width: swatch.current ? 2 : 1
                    border.color: swatch.current ? Theme.accent : Theme.border
                }
            }
        }
    }
    FieldCaption {
        text: "Permissions"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Repeater {
        model: editor.settings.editing_role_permissions
        delegate: RowLayout {
            id: permission
            required property string name
            required property int bit
            required property bool granted
            required property bool locked
            objectName: "RolePermission_" + name
            Layout.fillWidth: true
            spacing: 10
            PermissionSwitch {
                objectName: "RolePermissionSwitch"
                on: permission.granted
                // The backend keeps no bit for it: a flip would be dropped on the way.
                enabled: !permission.locked
                label: permission.name
                onClicked: editor.settings.set_role_permission(editor.role_id, permission.bit)
            }
            Text {
                text: permission.name
                textFormat: Text.PlainText
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_fixed_12
                color: permission.locked ? Theme.text_muted : Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "RolePermissionLockedReason"
                visible: permission.locked
                Layout.fillWidth: true
                text: "Not stored by the server"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_fixed_11
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    // Deletion: the question, else the button, else why the default role stays.
    RowLayout {
        objectName: "RoleDeleteConfirm"
        visible: editor.settings.role_delete_confirm
        Layout.fillWidth: true
        spacing: 8
        Text {
            Layout.fillWidth: true
            text: "Delete this role? This can't be undone."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.family: Theme.font_regular
            font.pixelSize: Theme.font_fixed_12
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        CompactButton {
            objectName: "RoleDeleteYesButton"
            danger: true
            label: "Yes, delete"
            onClicked: editor.settings.delete_role(editor.role_id)
        }
        CompactButton {
            objectName: "RoleDeleteCancelButton"
            label: "Cancel"
            onClicked: editor.settings.dismiss_role_delete_confirm()
        }
    }
    CompactButton {
        objectName: "RoleDeleteButton"
        visible: !editor.settings.role_delete_confirm && !editor.settings.editing_role_is_default
        danger: true
        label: "Delete role"
        Layout.preferredWidth: 110
        onClicked: editor.settings.ask_delete_role(editor.role_id)
    }
    HintText {
        objectName: "DefaultRoleHint"
        visible: !editor.settings.role_delete_confirm && editor.settings.editing_role_is_default
        size: Theme.font_fixed_11
        text: "The default role can't be deleted."
    }
}
