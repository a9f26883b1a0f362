import QtQuick
import Quorvane

// The picture viewer over the main window, loaded by address when a picture is first opened.
ImageViewer {
    required property MainWindow window_interface
    readonly property MainWindow w: window_interface

    image: w ? w.image_viewer_image : ""
    onClose: if (w) w.close_image_viewer()
}
