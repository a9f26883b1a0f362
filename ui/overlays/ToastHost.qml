import QtQuick

// The toast over the main window, loaded by address with the first notice.
ToastNotice {
    required property QtObject window_interface
    readonly property QtObject w: window_interface

    text: w ? w.toast_text : ""
    onDismiss: if (w) w.settings_view_action()
}
