import QtQuick

// The rows of one channel section inside the column's scroll area. It takes the full height of
// its rows in the column, but builds rows only for the part inside the scroll area's view.
Item {
    id: section
    property var model: null
    property int count: 0
    property bool voice: false
    property real sidebar_width: 320
    // The scroll area's view in the coordinates of this item's parent chain, given by the column.
    property real view_top: 0
    property real view_height: 0
    signal select_channel(string channel_id)

    readonly property real pitch: 35
    readonly property real visible_top: Math.min(Math.max(view_top, 0), height)
    readonly property real visible_bottom: Math.min(Math.max(view_top + view_height, 0), height)

    width: sidebar_width - 40
    height: count > 0 ? count * pitch - 1 : 0

    // The section appears inside the model's own row-insert signal (its first channel); a list
    // given the model during that signal would build that row twice. It takes the model once
    // the signal is over.
    Component.onCompleted: Qt.callLater(() => { rows.model = Qt.binding(() => section.model); })

    ListView {
        id: rows
        objectName: voice ? "VoiceChannelRows" : "TextChannelRows"
        y: section.visible_top
        width: section.width
        height: section.visible_bottom - section.visible_top
        contentY: section.visible_top
        interactive: false
        spacing: 1
        delegate: ChannelRow {
            sidebar_width: section.sidebar_width
            voice: section.voice
            channel_id: model.id
            label: model.label
            selected: model.selected
            is_announcement: model.is_announcement
            muted: model.muted
            onClicked: section.select_channel(channel_id)
        }
    }
}
