import QtQuick

// One screen or window of the picker's list: its label, lit with an accent bar, an accent title
// and a chevron while the pointer is over it. A press hands the row's id on unchanged; the tile
// never reads it.
ButtonBase {
    id: tile
    property string source_id: ""
    signal picked(string source_id)

    readonly property bool lit: hovered
    label: ""
    corner: 4
    implicitHeight: 30
    height: 30
    onClicked: picked(source_id)

    Rectangle {
        objectName: "ShareSourceTileBody"
        anchors.fill: parent
        radius: 4
        color: tile.pressed ? Theme.control_pressed : tile.lit ? Theme.hover : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    }
    Rectangle {
        objectName: "ShareSourceAccentBar"
        width: 2
        height: 30
        color: Theme.accent
        opacity: tile.lit ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.Linear } }
    }
    Text {
        objectName: "ShareSourceTitle"
        x: 12
        width: Math.max(chevron.x - x, 0)
        height: 30
        text: tile.label
        textFormat: Text.PlainText
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_fixed_12
        color: tile.lit ? Theme.accent : Theme.text
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        elide: Text.ElideRight
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    Text {
        id: chevron
        objectName: "ShareSourceChevron"
        x: tile.width - 10 - width
        width: implicitWidth
        height: 30
        text: "\u203A"
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_fixed_12
        color: Theme.accent
        verticalAlignment: Text.AlignVCenter
        opacity: tile.lit ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.Linear } }
        Accessible.ignored: true
    }
}
