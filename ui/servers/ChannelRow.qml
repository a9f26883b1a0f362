import QtQuick

// One channel of the selected server: its kind mark ("#" or the speaker) and its label on a
// 34-pixel strip. Announcement channels are tinted amber, voice channels never are.
Item {
    id: row
    objectName: "ChannelRow"
    property real sidebar_width: 320
    property bool voice: false
    property string channel_id: ""
    property string label: ""
    property bool selected: false
    property bool is_announcement: false
    property bool muted: false
    signal clicked()

    readonly property bool hovered: area.containsMouse
    readonly property bool amber: !voice && is_announcement
    readonly property color mark_color: selected || hovered ? "#E3DEEE" : "#9C94AD"

    width: sidebar_width - 40
    height: 34
    opacity: muted && !selected ? 0.55 : 1.0

    Rectangle {
        objectName: "ChannelRowBackground"
        anchors.fill: parent
        color: row.selected ? "#3D3452" : row.amber ? "#14F0B232" : row.hovered ? "#332B44" : "transparent"
        Behavior on color { ColorAnimation { duration: 120 } }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.clicked()
        }
        Text {
            visible: !row.voice
            x: 10
            y: (34 - height) / 2
            text: "#"
            textFormat: Text.PlainText
            font.family: "Roboto Medium"
            font.pixelSize: 16
            color: row.mark_color
            Behavior on color { ColorAnimation { duration: 120 } }
        }
        Loader {
            active: row.voice
            visible: active
            x: 10
            y: 10
            sourceComponent: ChannelRowBody { color: row.mark_color }
        }
        Text {
            objectName: "ChannelLabel"
            x: 32
            y: (34 - height) / 2
            width: row.sidebar_width - 80
            text: row.label
            textFormat: Text.PlainText
            font.family: row.selected ? "Roboto Medium" : "Roboto"
            font.pixelSize: 13
            elide: Text.ElideRight
            color: row.amber ? (row.selected ? "#F0B232" : "#CCF0B232")
                             : (row.selected || row.hovered ? "#E3DEEE" : "#9C94AD")
            Behavior on color { ColorAnimation { duration: 120 } }
            Accessible.role: Accessible.StaticText
            Accessible.name: row.label
        }
    }
}
