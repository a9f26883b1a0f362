import QtQuick
import QtQuick.Window

Window {
    id: root
    width: 1180
    height: 760
    visible: true
    title: "Quorvane"
    color: "#1e1f22"
}
