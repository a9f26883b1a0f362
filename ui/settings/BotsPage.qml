import QtQuick
import Quorvane

// The own bots: create one by name, read its token once, renew or delete it, and invite a bot
// into the server selected on the rail. The list is loaded afresh whenever the tab is chosen.
SettingsCard {
    id: page
    objectName: "BotsPage"
    readonly property UserSettingsArea s: settings

    SettingsSectionCaption {
        width: page.inner_width
        text: "Quorvane bots"
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    SettingsText {
        width: page.inner_width
        text: "Create a bot here and invite it to a server; the program that runs it signs in with the bot’s token."
    }
    InputRow {
        width: page.inner_width
        field_name: "BotNameField"
        button_name: "CreateBotButton"
        placeholder: "Bot display name"
        button_label: "Create"
        text: page.s ? page.s.bot_name : ""
        onEdited: (text) => page.s.bot_name_changed(text)
        onSubmitted: page.s.create_bot()
    }
    LinkText {
        objectName: "RefreshBotsLink"
        text: "Refresh list"
        onClicked: page.s.load_my_bots()
    }
    Loader {
        objectName: "BotTokenBanner"
        active: page.s ? page.s.bot_token !== "" : false
        visible: active
        width: page.inner_width
        sourceComponent: BotTokenBanner { settings: page.s }
    }
    Loader {
        objectName: "NoBotsText"
        active: !page.s || !page.s.bots || bot_rows.count === 0
        visible: active
        width: page.inner_width
        sourceComponent: SettingsText { text: "No bots yet. Create one above to get started." }
    }
    Repeater {
        id: bot_rows
        model: page.s ? page.s.bots : null
        BotRow {
            required property var model
            objectName: "BotRow_" + model.username
            width: page.inner_width
            name: model.display_name
            handle: model.username
            onNew_token_clicked: page.s.regenerate_bot_token(model.id)
            onDelete_clicked: page.s.destroy_bot(model.id)
        }
    }
    FieldCaption {
        width: page.inner_width
        text: "Invite bot to current server"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    InputRow {
        width: page.inner_width
        field_name: "BotUsernameField"
        button_name: "InviteBotButton"
        placeholder: "bot_username"
        button_label: "Invite"
        text: page.s ? page.s.bot_invite_username : ""
        onEdited: (text) => page.s.bot_invite_username_edited(text)
        onSubmitted: page.s.invite_bot_to_server()
    }
    SettingsText {
        width: page.inner_width
        text: "Select a server on the rail first. Owner only."
        wrapMode: Text.NoWrap
        font.pixelSize: Theme.font_fixed_10
    }
    Loader {
        objectName: "BotsNoticeLine"
        active: page.s ? page.s.bot_status !== "" : false
        visible: active
        width: page.inner_width
        sourceComponent: SettingsText {
            objectName: "BotsNoticeText"
            text: page.s.bot_status
            color: page.s.bot_status_error ? Theme.error : Theme.success
        }
    }

    // An input with its button: Enter in the input and a click on the button do the same.
    component InputRow: Item {
        id: input_row
        property string field_name: ""
        property string button_name: ""
        property string placeholder: ""
        property string button_label: ""
        property string text: ""
        signal edited(string text)
        signal submitted()
        height: 38
        InputBox {
            objectName: input_row.field_name
            width: Math.max(0, input_row.width - 98)
            text: input_row.text
            placeholder: input_row.placeholder
            onEdited: (text) => input_row.edited(text)
            onAccepted: input_row.submitted()
        }
        FilledButton {
            objectName: input_row.button_name
            x: input_row.width - 90
            width: 90
            height: 38
            accent: true
            label: input_row.button_label
            onClicked: input_row.submitted()
        }
    }
}
