import QtQuick

// One reaction of a message: the emoji and how many chose it, in the accent colour when the user
// is one of them. A click toggles the user's own reaction.
Rectangle {
    id: chip
    property string label: ""
    property bool mine: false
    signal clicked()

    readonly property bool hovered: area.containsMouse

    width: caption.implicitWidth + 16
    height: 22
    radius: 8 * UiScale.scale
    color: mine ? (hovered ? "#3D8B5CF6" : "#2E8B5CF6") : (hovered ? "#332B44" : "#141019")
    border.width: 1
    border.color: mine ? "#8B5CF6" : (hovered ? "#4A4258" : "#383045")
    Behavior on color { ColorAnimation { duration: 120 } }
    Behavior on border.color { ColorAnimation { duration: 120 } }

    Text {
        id: caption
        width: implicitWidth
        height: implicitHeight
        x: (chip.width - width) / 2
        y: (22 - height) / 2
        text: chip.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: "#E3DEEE"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        Accessible.ignored: true
        onClicked: chip.clicked()
    }
}
