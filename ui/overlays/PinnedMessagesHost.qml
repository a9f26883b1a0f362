import QtQuick
import Quorvane

// The pinned messages over the main window, loaded by address so that the panel and its rows
// are compiled only when it first opens.
PinnedMessagesDialog {
    required property MainWindow window_interface

    messages: window_interface.conversation.pinned_messages
    onClose: window_interface.conversation.toggle_pinned_messages()
}
