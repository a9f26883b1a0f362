import QtQuick
import Quorvane

// The create-channel dialog while the state's flag asks for it: built whole when the flag turns
// true, dropped whole when it turns false, so each opening starts from what the state holds.
Loader {
    id: host
    property MainWindow window_interface: null
    active: window_interface ? window_interface.home.create_channel_open : false
    visible: active
    // By address: the dialog and its layouts module are compiled when it first opens.
    Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/CreateChannelDialog.qml", {window_interface: host.window_interface})
}
