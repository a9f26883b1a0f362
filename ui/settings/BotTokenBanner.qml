import QtQuick
import Quorvane

// A bot's new token, kept until dismissed. The token is a secret: it stays masked until the
// user asks to see it, and Copy puts it on the clipboard without showing it.
Rectangle {
    id: banner
    //! The user settings area of the window interface.
    required property UserSettingsArea settings
    property bool revealed: false
    readonly property string token: settings ? settings.bot_token : ""

    implicitHeight: column.implicitHeight + 24
    height: implicitHeight
    radius: UiScale.radius_8
    color: Theme.sunken
    border.width: 1
    border.color: Theme.warning
    // A new token starts hidden again.
    onTokenChanged: revealed = false

    Column {
        id: column
        x: 12
        y: 12
        width: Math.max(0, banner.width - 24)
        spacing: 8
        SettingsText {
            width: column.width
            text: "COPY TOKEN NOW (shown once)"
            wrapMode: Text.NoWrap
            font.pixelSize: Theme.font_fixed_11
            color: Theme.warning
        }
        SettingsText {
            objectName: "BotTokenText"
            width: column.width
            wrapMode: Text.WrapAnywhere
            text: banner.revealed ? banner.token : "\u2022".repeat(Math.min(banner.token.length, 32))
            color: Theme.accent_light
            Accessible.name: banner.revealed ? banner.token : "Token hidden"
        }
        Row {
            spacing: 8
            FilledButton {
                objectName: "CopyTokenButton"
                width: 80
                height: 38
                accent: true
                label: "Copy"
                accessible_name: "Copy token"
                onClicked: banner.settings.settings_copy_text(banner.token)
            }
            FilledButton {
                objectName: "ShowTokenButton"
                width: 80
                height: 34
                label: banner.revealed ? "Hide" : "Show"
                accessible_name: banner.revealed ? "Hide token" : "Show token"
                onClicked: banner.revealed = !banner.revealed
            }
            FilledButton {
                objectName: "DismissTokenButton"
                width: 80
                height: 34
                label: "Dismiss"
                accessible_name: "Dismiss token"
                onClicked: banner.settings.hide_bot_token()
            }
        }
    }
}
