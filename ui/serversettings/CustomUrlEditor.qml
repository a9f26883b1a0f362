import QtQuick
import QtQuick.Layouts

// The custom address of the server, for platform staff: the host in front of the slug field,
// "Save URL" and "Clear". The field takes any text; the backend decides what it accepts.
ServerSettingsCard {
    id: card
    required property QtObject settings
    //! Where the custom addresses live; shown, never sent.
    readonly property string host_prefix: "quorvane.app/"

    SettingsSectionCaption {
        text: "Custom URL"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HintText { text: "Platform admin only. Vanity path for this server." }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: card.host_prefix
            textFormat: Text.PlainText
            font.family: Theme.font_regular
            font.pixelSize: Theme.font_fixed_13
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        DialogField {
            Layout.fillWidth: true
            input_name: "CustomSlugInput"
            placeholder_name: "CustomSlugPlaceholder"
            placeholder: "slug"
            text: card.settings.custom_slug_input
            onEdited: (text) => card.settings.custom_slug_edited(text)
            onAccepted: card.settings.save_custom_slug_clicked()
        }
    }
    RowLayout {
        spacing: 8
        CompactButton {
            objectName: "SaveCustomUrlButton"
            accent: true
            label: "Save URL"
            Layout.preferredWidth: 90
            onClicked: card.settings.save_custom_slug_clicked()
        }
        CompactButton {
            objectName: "ClearCustomUrlButton"
            label: "Clear"
            Layout.preferredWidth: 80
            Layout.alignment: Qt.AlignTop
            onClicked: card.settings.clear_custom_slug_clicked()
        }
    }
}
