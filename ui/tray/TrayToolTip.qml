import QtQuick
import QtQuick.Window

// The tray icon's tooltip where the desktop draws none (the X notification area): its text in a
// small dark window beside the pointer while the pointer rests on the icon.
Window {
    id: tip
    objectName: "TrayToolTip"
    property string text: ""

    flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
    color: Theme.floating
    width: Math.ceil(label.implicitWidth) + 2 * UiScale.space_8
    height: Math.ceil(label.implicitHeight) + 2 * UiScale.space_4

    Text {
        id: label
        objectName: "TrayToolTipText"
        text: tip.text
        textFormat: Text.PlainText
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_12
        color: Theme.text_bright
        anchors.centerIn: parent
        Accessible.role: Accessible.ToolTip
        Accessible.name: tip.text
    }
}
