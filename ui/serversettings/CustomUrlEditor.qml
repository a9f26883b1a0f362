import QtQuick
import QtQuick.Layouts
import Quorvane

// The custom address of the server, for platform staff: the host in front of the slug field,
// "Save URL" and "Clear", and a line saying whether the field holds the address in effect. The
// field takes any text; the backend decides what it accepts.
ServerSettingsCard {
    id: card
    required property ServerSettingsArea settings
    //! The link a custom address makes: the form the client opens (a code or a custom address
    //! after it); shown, never sent.
    readonly property string host_prefix: "ozmira://join/"
    readonly property string saved: card.settings.server_settings_slug
    readonly property string typed: card.settings.server_settings_slug_input.trim()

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
            objectName: "CustomUrlPrefix"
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
            text: card.settings.server_settings_slug_input
            onEdited: (text) => card.settings.custom_slug_changed(text)
            onAccepted: card.settings.set_custom_slug()
        }
    }
    RowLayout {
        spacing: 8
        CompactButton {
            objectName: "SaveCustomUrlButton"
            accent: true
            label: "Save URL"
            Layout.preferredWidth: 90
            onClicked: card.settings.set_custom_slug()
        }
        CompactButton {
            objectName: "ClearCustomUrlButton"
            label: "Clear"
            Layout.preferredWidth: 80
            Layout.alignment: Qt.AlignTop
            onClicked: card.settings.clear_custom_slug()
        }
    }
    // A save shows here for as long as it holds, not only in the passing toast.
    HintText {
        objectName: "CustomUrlSavedLine"
        visible: text !== ""
        color: card.saved !== "" && card.typed === card.saved ? Theme.success : Theme.text_muted
        text: card.typed === card.saved ? (card.saved === "" ? "" : "Saved: " + card.host_prefix + card.saved)
                                        : card.saved === "" ? "Not saved yet" : "Not saved yet \u2014 in effect: " + card.host_prefix + card.saved
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
    }
}
