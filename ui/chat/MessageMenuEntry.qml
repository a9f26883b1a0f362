import QtQuick

// One text entry of a message's action bar or report menu: a label in a small rounded box that
// lights up under the pointer. Red entries are the ones that remove or report something.
Rectangle {
    id: entry
    property string label: ""
    property bool danger: false
    signal clicked()
    signal hover_changed(bool hovered)

    readonly property bool hovered: area.containsMouse

    width: caption.implicitWidth + 14
    height: 24
    radius: Theme.radius_4
    color: !hovered ? Theme.transparent : danger ? Theme.danger_fill : Theme.hover
    Behavior on color { ColorAnimation { duration: 120 } }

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
        Accessible.role: Accessible.StaticText
        Accessible.name: entry.label
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        Accessible.ignored: true
        // Only changes after creation are reported: an entry born under the pointer stays quiet.
        onContainsMouseChanged: entry.hover_changed(containsMouse)
        onClicked: entry.clicked()
    }
}
