import QtQuick

// The signed-in workspace. A placeholder until its screens are built: the window hands it the
// main window interface as `window_interface`.
Rectangle {
    id: home
    required property QtObject window_interface
    color: "#221D2C"
}
