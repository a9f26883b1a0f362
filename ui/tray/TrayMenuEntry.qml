import QtQuick

// One entry of the tray icon's menu: its label on a row that lights up while it is the current
// entry (under the pointer, or reached with Up and Down).
ButtonBase {
    id: entry
    property bool current: false

    activeFocusOnTab: false
    Accessible.role: Accessible.MenuItem
    Accessible.selected: current
    implicitWidth: caption.implicitWidth + 2 * UiScale.space_16
    implicitHeight: caption.implicitHeight + 2 * UiScale.space_8

    Rectangle {
        anchors.fill: parent
        radius: entry.corner
        color: entry.current ? Theme.hover : Theme.transparent
    }
    Text {
        id: caption
        text: entry.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_14
        color: entry.current ? Theme.text_bright : Theme.text
        x: UiScale.space_16
        width: entry.width - 2 * UiScale.space_16
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
    }
}
