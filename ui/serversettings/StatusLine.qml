import QtQuick
import QtQuick.Layouts

// The window's status line on a page: the last prompt or failure of its requests, red when the
// state marks it as a failure. Hidden while there is none.
SettingsPanel {
    objectName: "StatusPanel"
    required property QtObject settings
    Layout.fillWidth: true
    visible: text !== ""
    text: settings.status
    error: settings.status_is_error
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
