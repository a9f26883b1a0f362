import QtQuick

// The password change of the My Account tab: three masked inputs shared both ways with the
// state, the button and the one-line outcome. The state checks the four rules in order.
SettingsCard {
    id: section
    objectName: "ChangePasswordSection"

    SettingsSectionCaption {
        width: section.inner_width
        text: "Change password"
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    InputBox {
        objectName: "CurrentPasswordField"
        width: section.inner_width
        password: true
        placeholder: "Current password"
        text: section.settings ? section.settings.password_current_text : ""
        onEdited: (text) => section.settings.current_password_edited(text)
    }
    InputBox {
        objectName: "NewPasswordField"
        width: section.inner_width
        password: true
        placeholder: "New password"
        text: section.settings ? section.settings.password_new_text : ""
        onEdited: (text) => section.settings.new_password_edited(text)
    }
    InputBox {
        objectName: "ConfirmPasswordField"
        width: section.inner_width
        password: true
        placeholder: "Confirm new password"
        text: section.settings ? section.settings.settings_confirm_password_input : ""
        onEdited: (text) => section.settings.confirm_password_edited(text)
    }
    FilledButton {
        objectName: "ChangePasswordButton"
        accent: true
        width: 200
        height: 38
        label: "Change password"
        onClicked: section.settings.change_password()
    }
    Loader {
        objectName: "PasswordStatusLine"
        active: section.settings ? section.settings.password_status !== "" : false
        visible: active
        width: section.inner_width
        sourceComponent: SettingsText {
            objectName: "PasswordStatusText"
            text: section.settings.password_status
            wrapMode: Text.NoWrap
            color: section.settings.password_status_error ? Theme.error : Theme.success
        }
    }
}
