import QtQuick

// The picture viewer over the main window, loaded by address when a picture is first opened.
ImageViewer {
    required property QtObject window_interface
    readonly property QtObject w: window_interface

    image: w ? w.image_viewer_image : ""
    onClose: if (w) w.dialog_action1()
}
