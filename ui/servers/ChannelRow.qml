import QtQuick

// One channel of the selected server: its kind mark ("#" or the speaker) and its label on a
// 34-pixel strip. Announcement channels are tinted amber, voice channels never are. A click,
// Enter or Space opens it.
ButtonBase {
    id: row
    objectName: "ChannelRow"
    property real sidebar_width: 320
    property bool voice: false
    property string channel_id: ""
    property bool selected: false
    property bool is_announcement: false
    property bool muted: false

    readonly property bool amber: !voice && is_announcement
    readonly property color mark_color: selected || hovered ? Theme.text : Theme.text_muted

    width: sidebar_width - 40
    height: 34
    opacity: muted && !selected ? 0.55 : 1.0
    corner: 0
    accessible_name: (voice ? "Voice channel " : is_announcement ? "Announcement channel " : "Channel ") + label
    Accessible.checkable: true
    Accessible.checked: selected

    Rectangle {
        objectName: "ChannelRowBackground"
        anchors.fill: parent
        color: row.selected ? Theme.selected : row.amber ? Theme.warning_row_fill : row.hovered ? Theme.hover : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120 } }

        Text {
            objectName: "ChannelMark"
            visible: !row.voice
            x: 10
            y: (34 - height) / 2
            text: "#"
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_fixed_16
            color: row.mark_color
            Behavior on color { ColorAnimation { duration: 120 } }
            Accessible.ignored: true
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
            font.family: row.selected ? Theme.font_medium : Theme.font_regular
            font.pixelSize: Theme.font_fixed_13
            elide: Text.ElideRight
            color: row.amber ? (row.selected ? Theme.warning : Theme.warning_soft)
                             : (row.selected || row.hovered ? Theme.text : Theme.text_muted)
            Behavior on color { ColorAnimation { duration: 120 } }
            Accessible.ignored: true
        }
    }
}
