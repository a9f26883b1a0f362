import QtQuick
import Quorvane

// The server settings screen on the main window: it hosts ServerSettingsWindow and hands it the
// window interface's server settings area. It adds no look of its own.
HostedLoader {
    //! The main window's interface.
    required property MainWindow window_interface

    screen: Qt.resolvedUrl("ServerSettingsWindow.qml")
    area: window_interface.server_settings
    onGo_back: window_interface.server_settings.server_settings_close()
}
