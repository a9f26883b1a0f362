import QtQuick

// One tab of the friends list's filter ("All", "Online", "★ Fav"): as wide as its label plus 16
// and 26 high. It keeps no selection of its own: `selected` follows the window's friends tab.
ButtonBase {
    id: tab
    property bool selected: false

    implicitWidth: caption.implicitWidth + 16
    implicitHeight: 26
    width: implicitWidth
    height: implicitHeight
    Accessible.checkable: true
    Accessible.checked: selected

    Rectangle {
        objectName: "FriendsFilterTabFace"
        anchors.fill: parent
        radius: tab.corner
        color: tab.selected ? Theme.accent_tint : Theme.panel
        border.width: 1
        border.color: tab.hovered ? Theme.border_strong : Theme.border
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }
    Text {
        id: caption
        x: (tab.width - width) / 2
        y: (26 - height) / 2
        width: implicitWidth
        height: implicitHeight
        text: tab.label
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_fixed_11
        color: Theme.text
        Accessible.ignored: true
    }
    Rectangle {
        anchors.fill: parent
        radius: tab.corner
        color: tab.pressed ? Theme.press_veil : tab.hovered ? Theme.hover_veil : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120 } }
    }
}
