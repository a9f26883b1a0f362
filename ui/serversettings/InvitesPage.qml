import QtQuick
import QtQuick.Layouts
import Quorvane

// The Invites tab: the server's invite code with copy, regenerate and its QR picture, and the
// owner's switch that pauses joining by invite.
ServerSettingsCard {
    id: page
    required property ServerSettingsArea settings
    readonly property bool has_code: settings.server_invite_code_text !== ""

    SettingsSectionCaption {
        text: "Invites"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HintText { text: "Share this code. Anyone with it can join. Regenerating invalidates the old code." }
    HintText {
        objectName: "InviteLoadingText"
        visible: !page.has_code && page.settings.server_settings_is_owner
        size: Theme.font_fixed_13
        text: "Loading invite code\u2026"
    }
    // The backend gives the code to the owner alone: nothing is on its way to anybody else.
    HintText {
        objectName: "InviteOwnerOnlyHint"
        visible: !page.has_code && !page.settings.server_settings_is_owner
        size: Theme.font_fixed_13
        text: "Only the server owner can share the invite code."
    }
    Rectangle {
        objectName: "InviteCodePanel"
        visible: page.has_code
        Layout.fillWidth: true
        implicitHeight: code_column.implicitHeight + 32
        radius: UiScale.radius_8
        color: Theme.sunken
        border.width: 1
        border.color: Theme.border
        clip: true

        ColumnLayout {
            id: code_column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            FieldCaption {
                text: "Invite code"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "InviteCodeText"
                text: page.settings.server_invite_code_text
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_fixed_28
                color: Theme.text_bright
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                CompactButton {
                    objectName: "CopyInviteCodeButton"
                    accent: true
                    label: "Copy code"
                    onClicked: page.settings.copy_invite_code(page.settings.server_invite_code_text)
                }
                CompactButton {
                    objectName: "CopyInviteLinkButton"
                    label: "Copy link"
                    onClicked: page.settings.server_settings_copy_invite_link(page.settings.server_invite_code_text)
                }
                CompactButton {
                    objectName: "RegenerateInviteButton"
                    visible: page.settings.server_settings_is_owner
                    label: "Regenerate"
                    onClicked: page.settings.regenerate_invite_code()
                }
                CompactButton {
                    objectName: "InviteQrToggle"
                    label: page.settings.server_invite_qr_shown ? "Hide QR" : "Show QR"
                    onClicked: page.settings.server_invite_qr_shown ? page.settings.server_settings_hide_invite_qr() : page.settings.server_settings_show_invite_qr()
                }
            }
            ColumnLayout {
                objectName: "InviteQrBlock"
                visible: page.settings.server_invite_qr_shown && page.settings.server_invite_qr !== ""
                Layout.fillWidth: true
                spacing: 8
                Image {
                    objectName: "InviteQrImage"
                    Layout.preferredWidth: 220
                    Layout.preferredHeight: 220
                    source: page.settings.server_invite_qr
                    fillMode: Image.PreserveAspectFit
                    smooth: false
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "QR code of the invite"
                }
                HintText {
                    size: Theme.font_fixed_11
                    horizontalAlignment: Text.AlignHCenter
                    text: "Scan with a phone camera, or in-app via \u201CScan QR\u201D on the join screen."
                }
            }
        }
    }
    // Pausing: nobody joins by the code until the owner lets them again.
    RowLayout {
        objectName: "InvitesPausedRow"
        Layout.fillWidth: true
        spacing: 10
        PermissionSwitch {
            objectName: "InvitesPausedSwitch"
            visible: page.settings.server_settings_is_owner
            on: page.settings.server_invites_paused
            busy: page.settings.server_invites_paused_busy
            label: "Pause invites"
            onClicked: page.settings.toggle_invites_paused()
        }
        Text {
            objectName: "InvitesPausedText"
            Layout.fillWidth: true
            text: page.settings.server_invites_paused ? "Invites are paused: nobody can join with the code."
                                               : page.settings.server_settings_is_owner ? "Pause invites" : "Invites are open."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.family: Theme.font_regular
            font.pixelSize: Theme.font_fixed_12
            color: page.settings.server_invites_paused ? Theme.warning : Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    StatusLine { settings: page.settings }
}
