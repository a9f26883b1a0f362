import QtQuick

// One suggested name behind "@"; "everyone" in amber. Highlighted when it is the keyboard's
// row or under the pointer, both at once if need be.
Rectangle {
    id: row
    property string name: ""
    property bool selected: false
    readonly property bool hovered: area.containsMouse
    signal picked(string name)

    height: 26
    radius: 4
    color: selected || hovered ? Theme.hover : Theme.transparent

    Text {
        objectName: "MentionName"
        x: 8
        width: Math.max(row.width - 8, 0)
        height: 26
        text: "@" + row.name
        textFormat: Text.PlainText
        color: row.name === "everyone" ? Theme.warning : Theme.accent
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_12
        verticalAlignment: Text.AlignVCenter
        clip: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.picked(row.name)
    }
}
