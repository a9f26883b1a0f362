import QtQuick

// The screen the call's peer shares: a header with the live mark, "{}'s screen" and the
// ENLARGE / SHRINK button, and under it the newest frame, fitted whole into a rounded frame.
// 300 high; enlarged, up to 700 within the room its host leaves it, never shorter than 300. The
// size lives in the state, so the next stream opens as the last one was left.
Rectangle {
    id: tile
    property string live_stream_frame: ""
    property string live_stream_title: ""
    property bool live_stream_enlarged: false
    signal enlarge_clicked()

    property real room: Infinity
    property real tile_height: live_stream_enlarged ? Math.max(300, Math.min(700, room)) : 300
    Behavior on tile_height { NumberAnimation { id: height_animation; duration: 140; easing.type: Easing.Linear } }
    readonly property bool resizing: height_animation.running
    readonly property string enlarge_label: live_stream_enlarged ? "SHRINK" : "ENLARGE"

    height: tile_height
    color: Theme.background

    Rectangle {
        width: tile.width
        height: 1
        color: Theme.divider
    }

    Item {
        id: header
        x: 10
        y: 10
        width: Math.max(tile.width - 20, 0)
        height: 30

        Text {
            id: live_dot
            objectName: "LiveDot"
            height: 30
            text: "\u25CF"
            font.family: Theme.font_regular
            font.pixelSize: Theme.font_fixed_9
            color: Theme.accent
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: live_label
            objectName: "LiveLabel"
            x: live_dot.width + 8
            height: 30
            text: "LIVE"
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_fixed_10
            color: Theme.accent
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "LiveStreamCaption"
            x: live_label.x + live_label.width + 8
            width: Math.max(enlarge.x - 8 - x, 0)
            height: 30
            text: tile.live_stream_title
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_fixed_12
            color: Theme.text_muted
            elide: Text.ElideRight
            maximumLineCount: 1
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        CallCardButton {
            id: enlarge
            objectName: "EnlargeStreamButton"
            x: header.width - width
            label: tile.enlarge_label
            fill: pressed ? Theme.control_pressed : hovered ? Theme.hover : Theme.transparent
            border_tint: hovered ? Theme.border_strong : Theme.border
            label_color: Theme.text
            onClicked: tile.enlarge_clicked()
        }
    }

    // The frame clips the picture inside its border; the fill shows in the margins of a picture
    // whose shape differs from the frame's.
    Rectangle {
        id: frame
        objectName: "LiveStreamFrame"
        x: 10
        y: 48
        width: Math.max(tile.width - 20, 0)
        height: Math.max(tile.height - 58, 0)
        radius: 8
        color: Theme.sunken
        border.width: 1
        border.color: Theme.border

        Item {
            x: 1
            y: 1
            width: Math.max(frame.width - 2, 0)
            height: Math.max(frame.height - 2, 0)
            clip: true
            Image {
                objectName: "LiveStreamImage"
                anchors.fill: parent
                source: tile.live_stream_frame
                fillMode: Image.PreserveAspectFit
                // Each frame is a new URL of the shelf: loaded at once, so the old one stays
                // until the new one replaces it, and never kept in Qt's cache.
                asynchronous: false
                cache: false
                Accessible.role: Accessible.Graphic
                Accessible.name: tile.live_stream_title
            }
        }
    }
}
