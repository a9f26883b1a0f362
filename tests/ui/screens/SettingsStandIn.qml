import QtQuick

// Stands in for the user settings window in the host's wiring test: a few of the names the host
// connects, and nothing it does not.
Item {
    property string password_current_text: ""
    property int user_settings_tab: -1
    property bool privacy_discoverable: false
    property string not_on_the_window: "mine"
    signal account_input1_changed(string text)
    signal change_password()
}
