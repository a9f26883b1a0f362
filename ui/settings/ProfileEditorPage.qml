import QtQuick

// The own profile: the banner, the avatar with its upload and removal, display name, status
// message and bio, the avatar colour, Save and the result line. The texts are the state's
// pending values, shared both ways; nothing reaches the backend before Save.
SettingsCard {
    id: page
    objectName: "ProfileEditorPage"

    // The eight avatar colours, matched against the pending colour exactly.
    readonly property var avatar_color_palette: Theme.avatar_palette

    SettingsSectionCaption {
        width: page.inner_width
        text: "Profile"
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        objectName: "ProfileBanner"
        width: page.inner_width
        height: 72
        radius: UiScale.radius_8
        color: Theme.transparent
        border.width: 1
        border.color: Theme.divider
        RoundedPicture {
            x: 1
            y: 1
            width: parent.width - 2
            height: parent.height - 2
            corner: Math.max(0, UiScale.radius_8 - 1)
            source: "qrc:/qt/qml/Quorvane/ui/auth/banner.png"
            Accessible.name: "Profile banner"
        }
    }

    Row {
        width: page.inner_width
        spacing: UiScale.space_16
        Avatar {
            objectName: "ProfileAvatar"
            size: 72
            color: page.settings ? page.settings.account_color : Theme.accent
            initial: page.settings ? page.settings.account_initial : ""
            image: page.settings ? page.settings.account_avatar : ""
        }
        Column {
            width: Math.max(0, page.inner_width - 72 - UiScale.space_16)
            spacing: 6
            FilledButton {
                objectName: "UploadPhotoButton"
                width: parent.width
                height: 34
                readonly property bool uploading: page.settings ? page.settings.account_avatar_busy : false
                label: uploading ? "Uploading..." : "Upload photo"
                // Dimmed and deaf while a pick or upload runs.
                enabled: !uploading
                onClicked: page.settings.pick_avatar_image()
            }
            Loader {
                objectName: "RemovePhotoLink"
                active: page.settings ? page.settings.account_has_avatar : false
                visible: active
                sourceComponent: LinkText {
                    text: "Remove photo"
                    onClicked: page.settings.remove_avatar_image()
                }
            }
            SettingsText {
                width: parent.width
                text: "PNG or JPG, under 2MB."
                wrapMode: Text.NoWrap
                font.pixelSize: Theme.font_fixed_11
            }
        }
    }

    ProfileField {
        width: page.inner_width
        caption: "Display name"
        placeholder: "Display name"
        field_name: "DisplayNameField"
        text: page.settings ? page.settings.profile_edit_display_name : ""
        onEdited: (text) => page.settings.profile_display_name_edited(text)
    }
    ProfileField {
        width: page.inner_width
        caption: "Status message"
        placeholder: "What's on your mind?"
        field_name: "StatusMessageField"
        text: page.settings ? page.settings.profile_edit_status_message : ""
        onEdited: (text) => page.settings.profile_status_message_edited(text)
    }
    ProfileField {
        width: page.inner_width
        caption: "Bio"
        placeholder: "Tell people a bit about yourself"
        field_name: "BioField"
        text: page.settings ? page.settings.profile_edit_bio : ""
        onEdited: (text) => page.settings.profile_bio_edited(text)
    }

    FieldCaption {
        width: page.inner_width
        text: "Avatar color"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Row {
        objectName: "AvatarColorSwatches"
        spacing: 10
        Repeater {
            model: page.avatar_color_palette
            ButtonBase {
                id: swatch
                required property string modelData
                required property int index
                readonly property bool selected: page.settings ? page.settings.profile_edit_color_index === index : false
                objectName: "Swatch" + index
                width: 28
                height: 28
                corner: 14
                accessible_name: "Avatar color " + modelData
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: selected
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: swatch.modelData
                    border.width: swatch.selected ? 2 : 1
                    border.color: swatch.selected ? Theme.accent : Theme.border
                }
                onClicked: page.settings.profile_avatar_color_edited(modelData)
            }
        }
    }

    FilledButton {
        objectName: "SaveProfileButton"
        accent: true
        width: 200
        height: 38
        label: "Save profile"
        // One save at a time: the answer to the one in flight decides the result line.
        enabled: page.settings ? !page.settings.profile_save_busy : true
        onClicked: page.settings.save_profile()
    }

    Loader {
        objectName: "ProfileEditorPart"
        active: page.settings ? page.settings.profile_save_status !== "" : false
        visible: active
        width: page.inner_width
        sourceComponent: SettingsText {
            objectName: "ProfileStatusText"
            text: page.settings.profile_save_status
            wrapMode: Text.NoWrap
            color: page.settings.profile_save_status_error ? Theme.error : Theme.success
        }
    }

    // A caption and its one-line input; the input's text is the window's, every user edit is
    // reported with the whole text.
    component ProfileField: Column {
        id: field
        property string caption: ""
        property string placeholder: ""
        property string field_name: ""
        property string text: ""
        signal edited(string text)
        spacing: UiScale.space_16
        FieldCaption {
            width: field.width
            text: field.caption
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        InputBox {
            objectName: field.field_name
            width: field.width
            text: field.text
            placeholder: field.placeholder
            accessible_name: field.caption
            onEdited: (text) => field.edited(text)
        }
    }
}
