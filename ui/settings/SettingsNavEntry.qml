import QtQuick

// One entry of the settings sidebar: a 32 px row that selects its tab. It changes its look only
// when the selected tab comes back from the state.
ButtonBase {
    id: entry
    property bool selected: false

    height: 32
    implicitHeight: 32
    corner: Theme.radius_4
    Accessible.role: Accessible.PageTab
    Accessible.checkable: true
    Accessible.checked: selected

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius_4
        color: entry.selected ? Theme.selected : entry.hovered ? Theme.hover : Theme.hover_clear
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Text {
        x: 10
        width: entry.width - 20
        height: implicitHeight
        y: (32 - height) / 2
        text: entry.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: entry.selected ? Theme.font_medium : Theme.font_regular
        font.pixelSize: Theme.font_fixed_13
        color: entry.selected || entry.hovered ? Theme.text : Theme.text_muted
        Behavior on color { ColorAnimation { duration: 120 } }
        Accessible.ignored: true
    }
}
