import QtQuick
import Quorvane

// The user settings screen on the main window: it hosts UserSettingsWindow and hands it the
// window interface's user settings area. It has no look of its own.
HostedLoader {
    //! The main window's interface.
    required property MainWindow window_interface

    screen: "qrc:/qt/qml/Quorvane/UserSettingsWindow.qml"
    area: window_interface.user_settings
    onGo_back: window_interface.user_settings.close_user_settings()
}
