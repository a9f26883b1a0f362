import QtQuick
import QtQuick.Layouts
import Quorvane

// The custom address as everybody but platform staff sees it, while the server has one.
ServerSettingsCard {
    id: card
    required property ServerSettingsArea settings

    SettingsSectionCaption {
        text: "Custom URL"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        objectName: "CustomUrlPath"
        Layout.fillWidth: true
        text: "/" + card.settings.server_settings_slug
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_fixed_16
        color: Theme.accent_pale
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HintText {
        size: Theme.font_fixed_11
        text: "Set by Quorvane administration."
    }
}
