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
    radius: UiScale.radius_8
    color: mine ? (hovered ? Theme.accent_tint_hover : Theme.accent_tint) : (hovered ? Theme.hover : Theme.sunken)
    border.width: 1
    border.color: mine ? Theme.accent : (hovered ? Theme.border_strong : Theme.border)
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
        font.pixelSize: Theme.font_fixed_13
        color: Theme.text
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
