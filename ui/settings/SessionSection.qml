import QtQuick
import Quorvane

// Signing out of this device, on a red-tinted panel at the end of the My Account tab.
Rectangle {
    id: section
    objectName: "SessionSection"
    //! The user settings area of the window interface.
    required property UserSettingsArea settings

    implicitHeight: column.implicitHeight + 2 * UiScale.space_24
    height: implicitHeight
    radius: UiScale.radius_8
    color: Theme.danger_fill
    border.width: 1
    border.color: Theme.error_edge

    Column {
        id: column
        x: UiScale.space_24
        y: UiScale.space_24
        width: Math.max(0, section.width - 2 * UiScale.space_24)
        spacing: UiScale.space_16
        SettingsSectionCaption {
            width: column.width
            text: "Session"
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        SettingsText {
            width: column.width
            text: "Sign out of this device. You can sign back in anytime."
        }
        DangerOutlineButton {
            objectName: "LogOutButton"
            width: 200
            height: 34
            label: "Log out"
            onClicked: section.settings.settings_sign_out()
        }
    }
}
