import QtQuick
import QtQuick.Layouts
import Quorvane

// The Roles tab: a new role by name, and every role with its editor under the one being edited.
ServerSettingsCard {
    id: page
    required property ServerSettingsArea settings

    ModelCount {
        id: count
        model: page.settings.role_list
    }

    SettingsSectionCaption {
        text: "Roles"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HintText {
        text: page.settings.server_settings_can_manage_roles ? "Create roles, then click one to edit its name, color, and permissions."
                                             : "Roles are managed by members with the Manage Roles permission."
    }
    RowLayout {
        objectName: "AddRoleRow"
        visible: page.settings.server_settings_can_manage_roles
        Layout.fillWidth: true
        spacing: 8
        DialogField {
            Layout.fillWidth: true
            input_name: "NewRoleNameInput"
            placeholder_name: "NewRolePlaceholder"
            placeholder: "New role name"
            text: page.settings.new_role_name
            onEdited: (text) => page.settings.new_role_name_changed(text)
            onAccepted: page.settings.create_role()
        }
        CompactButton {
            objectName: "AddRoleButton"
            accent: true
            label: "Add role"
            onClicked: page.settings.create_role()
        }
    }
    HintText {
        objectName: "NoRolesText"
        visible: count.count === 0
        text: "No custom roles yet."
    }
    Repeater {
        model: page.settings.role_list
        delegate: Item {
            id: entry
            required property string id
            required property string name
            required property color color
            required property bool selected
            readonly property ServerSettingsArea settings: page.settings

            objectName: "RoleRow_" + name
            Layout.fillWidth: true
            implicitHeight: parts.implicitHeight + 20

            Rectangle {
                anchors.fill: parent
                radius: UiScale.radius_8
                color: Theme.sunken
                border.width: 1
                border.color: entry.selected ? Theme.accent : Theme.border
            }
            ColumnLayout {
                id: parts
                x: 12
                y: 10
                width: parent.width - 24
                spacing: 10
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Rectangle {
                        objectName: "RoleDot"
                        width: 12
                        height: 12
                        radius: 6
                        color: entry.color
                    }
                    Text {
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
                    CompactButton {
                        objectName: "RoleEditButton"
                        visible: entry.settings.server_settings_can_manage_roles
                        label: entry.selected ? "Close" : "Edit"
                        accessible_name: (entry.selected ? "Close " : "Edit ") + "role " + entry.name
                        onClicked: entry.selected ? entry.settings.close_role_editor() : entry.settings.open_role_editor(entry.id)
                    }
                }
                Loader {
                    objectName: "RoleEditorSlot"
                    Layout.fillWidth: true
                    active: entry.selected
                    visible: active
                    sourceComponent: RoleEditor {
                        settings: entry.settings
                        role_id: entry.id
                    }
                }
            }
        }
    }
    StatusLine { settings: page.settings }
}
