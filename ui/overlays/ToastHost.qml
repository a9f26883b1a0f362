import QtQuick
import Quorvane

// The toast over the main window, loaded by address with the first notice.
ToastNotice {
    required property MainWindow window_interface
    readonly property MainWindow w: window_interface

    text: w ? w.toast_text : ""
    onDismiss: if (w) w.dismiss_toast()
}
