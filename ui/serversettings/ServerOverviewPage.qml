import QtQuick
import QtQuick.Layouts
import Quorvane

// The Overview tab's panel: the server's icon with the owner's upload and remove, then its name:
// an editor for the owner, the plain name and the reason for everybody else, and the status line.
ServerSettingsCard {
    id: page
    required property ServerSettingsArea settings
    readonly property bool has_icon: settings.server_settings_icon !== ""

    SettingsSectionCaption {
        text: "Server identity"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HintText { text: "Icon and display name shown in the rail and member lists." }

    RowLayout {
        Layout.fillWidth: true
        spacing: 16

        Rectangle {
            objectName: "ServerIconFrame"
            Layout.preferredWidth: 80
            Layout.preferredHeight: 80
            Layout.alignment: Qt.AlignTop
            radius: UiScale.radius_8
            border.width: 1
            border.color: Theme.border_strong
            color: page.has_icon ? Theme.transparent : Theme.accent_tint
            clip: true

            Image {
                objectName: "ServerIconImage"
                visible: page.has_icon
                anchors.fill: parent
                anchors.margins: 1
                source: page.settings.server_settings_icon
                fillMode: Image.PreserveAspectCrop
                Accessible.role: Accessible.Graphic
                Accessible.name: "Server icon"
            }
            Text {
                objectName: "ServerIconPreview"
                visible: !page.has_icon
                anchors.centerIn: parent
                text: page.settings.server_settings_initial
                textFormat: Text.PlainText
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_fixed_26
                color: Theme.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 6

            CompactButton {
                objectName: "UploadIconButton"
                visible: page.settings.server_settings_is_owner
                Layout.fillWidth: true
                label: page.settings.server_settings_icon_busy ? "Uploading\u2026" : "Upload icon"
                busy: page.settings.server_settings_icon_busy
                onClicked: page.settings.pick_server_icon()
            }
            LinkText {
                objectName: "RemoveIconButton"
                visible: page.settings.server_settings_is_owner && page.has_icon
                text: "Remove icon"
                onClicked: page.settings.remove_server_icon()
            }
            HintText {
                objectName: "IconFormatHint"
                visible: page.settings.server_settings_is_owner
                size: Theme.font_fixed_10
                text: "PNG or JPG \u00B7 under 2MB \u00B7 square looks best"
            }
            HintText {
                objectName: "IconOwnerOnlyHint"
                visible: !page.settings.server_settings_is_owner
                size: Theme.font_fixed_11
                text: "Only the server owner can change the icon."
            }
        }
    }

    FieldCaption {
        text: "Server name"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    RowLayout {
        objectName: "ServerNameField"
        visible: page.settings.server_settings_is_owner
        Layout.fillWidth: true
        spacing: 8
        DialogField {
            Layout.fillWidth: true
            input_name: "ServerNameInput"
            placeholder_name: "ServerNamePlaceholder"
            placeholder: "Server name"
            text: page.settings.server_settings_name_input
            onEdited: (text) => page.settings.server_name_changed(text)
            onAccepted: page.settings.rename_server()
        }
        CompactButton {
            objectName: "SaveNameButton"
            accent: true
            label: "Save"
            Layout.preferredWidth: 80
            onClicked: page.settings.rename_server()
        }
    }
    Text {
        objectName: "ServerNamePart"
        visible: !page.settings.server_settings_is_owner
        Layout.fillWidth: true
        text: page.settings.server_settings_name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_fixed_16
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HintText {
        objectName: "RenameOwnerOnlyHint"
        visible: !page.settings.server_settings_is_owner
        size: Theme.font_fixed_11
        text: "Only the server owner can rename this server."
    }
    StatusLine { settings: page.settings }
}
