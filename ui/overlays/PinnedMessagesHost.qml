import QtQuick

// The pinned messages over the main window, loaded by address so that the panel and its rows
// are compiled only when it first opens.
PinnedMessagesDialog {
    required property QtObject window_interface
    readonly property QtObject w: window_interface

    messages: w ? w.pinned_messages : null
    onClose: if (w) w.close_overlay()
}
