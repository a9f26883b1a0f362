import QtQuick
import Quorvane

// About: the version, where this account's history lives on this computer, the update check
// with its outcome (and the install of a downloaded update), and a ping of the backend.
SettingsCard {
    id: page
    objectName: "AboutPage"
    readonly property UserSettingsArea s: settings

    SettingsSectionCaption {
        width: page.inner_width
        text: "About"
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    SettingsText {
        objectName: "AboutVersionLine"
        width: page.inner_width
        text: page.s ? page.s.about_version_line : ""
        wrapMode: Text.NoWrap
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_fixed_14
        color: Theme.accent_pale
    }
    SettingsText {
        width: page.inner_width
        text: "Direct messages are kept on the server end-to-end encrypted, and while you are both online they also go between your computers through a relay, which cannot read them."
    }
    SettingsText {
        objectName: "DataDirLine"
        width: page.inner_width
        wrapMode: Text.WrapAnywhere
        text: "Local data dir: " + (page.s ? page.s.vault_dir : "")
        font.pixelSize: Theme.font_fixed_10
    }
    // "Restart & install update" comes beside the check and the status line has its room kept
    // while empty, so "Ping server" below never moves under the pointer when either appears.
    Row {
        spacing: UiScale.space_16
        FilledButton {
            objectName: "CheckUpdatesButton"
            width: 180
            height: 34
            label: "Check for updates"
            // A second check is not started while one runs.
            enabled: page.s ? !page.s.update_busy : true
            onClicked: page.s.check_for_updates()
        }
        Loader {
            objectName: "RestartUpdateButton"
            active: page.s ? page.s.update_ready : false
            visible: active
            sourceComponent: FilledButton {
                width: 180
                height: 38
                accent: true
                label: "Restart & install update"
                enabled: !page.s.update_busy
                onClicked: page.s.restart_and_install_update()
            }
        }
    }
    Item {
        width: page.inner_width
        height: status_metrics.height
        SettingsText {
            id: status_metrics
            visible: false
            text: " "
            wrapMode: Text.NoWrap
            Accessible.ignored: true
        }
        Loader {
            objectName: "UpdateStatusLine"
            active: page.s ? page.s.update_status !== "" : false
            visible: active
            width: page.inner_width
            sourceComponent: SettingsText {
                objectName: "UpdateStatusText"
                text: page.s.update_status
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
        }
    }
    FilledButton {
        objectName: "PingServerButton"
        width: 180
        height: 34
        label: "Ping server"
        onClicked: page.s.send_presence_heartbeat()
    }
    Loader {
        objectName: "PingResultLine"
        active: page.s ? page.s.ping_status !== "" : false
        visible: active
        width: page.inner_width
        sourceComponent: SettingsText {
            objectName: "PingResultText"
            text: "ping: " + page.s.ping_status
            wrapMode: Text.NoWrap
            color: Theme.accent_pale
        }
    }
}
