import QtQuick
import QtQuick.Window

Window {
    id: root
    // The main window's interface: its properties, models and callbacks.
    required property QtObject bridge
    width: 1180
    height: 760
    visible: true
    title: "Quorvane"
    color: "#1e1f22"
}
