import QtQuick
import QtQuick.Layouts
import Quorvane

// The window's status line on a page: the last prompt or failure of its requests, red when the
// state marks it as a failure. Hidden while there is none.
SettingsPanel {
    objectName: "StatusPanel"
    required property ServerSettingsArea settings
    Layout.fillWidth: true
    visible: text !== ""
    text: settings.server_settings_status
    error: settings.server_settings_status_is_error
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
