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
    radius: 4 * UiScale.scale
    color: !hovered ? "#00000000" : danger ? "#24DA373C" : "#332B44"
    Behavior on color { ColorAnimation { duration: 120 } }

    Text {
        id: caption
        text: entry.label
        textFormat: Text.PlainText
        font.pixelSize: 10 * UiScale.scale
        color: entry.danger ? (entry.hovered ? "#DA373C" : "#99DA373C") : (entry.hovered ? "#E3DEEE" : "#9C94AD")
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
