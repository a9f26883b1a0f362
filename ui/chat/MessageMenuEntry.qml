import QtQuick

// One text entry of a message's action bar or report menu: a label in a small rounded box that
// lights up under the pointer. Red entries are the ones that remove or report something.
ButtonBase {
    id: entry
    property bool danger: false
    signal hover_changed(bool hovered)

    width: caption.implicitWidth + 14
    height: 24
    // Only changes after creation are reported: an entry born under the pointer stays quiet.
    onHoveredChanged: hover_changed(hovered)

    Rectangle {
        anchors.fill: parent
        radius: entry.corner
        color: !entry.hovered ? Theme.transparent : entry.danger ? Theme.danger_fill : Theme.hover
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Text {
        id: caption
        text: entry.label
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_10
        color: entry.danger ? (entry.hovered ? Theme.danger : Theme.danger_muted) : (entry.hovered ? Theme.text : Theme.text_muted)
        Behavior on color { ColorAnimation { duration: 120 } }
        width: implicitWidth
        height: implicitHeight
        x: (entry.width - width) / 2
        y: (24 - height) / 2
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
