import QtQuick

// The open conversation's pinned messages in a small floating panel at the top right: a title,
// a Close button and a scrolling list of cards, or a line saying there are none. A click outside
// the panel, or on a plain part of it, closes it as the Close button does, through `close`.
Item {
    id: dialog
    property var messages: null
    signal close()

    readonly property real panel_width: Math.min(width - 32, 360)
    readonly property real panel_height: Math.min(height - 72, 440)
    readonly property real content_width: panel_width - 24

    ModelCount {
        id: rows
        model: dialog.messages
    }

    // Invisible: the window is neither dimmed nor blurred behind the panel.
    MouseArea {
        objectName: "PinnedBackdrop"
        anchors.fill: parent
        onClicked: dialog.close()
    }

    // The panel's shadow: offset 2 down, not blurred.
    Rectangle {
        objectName: "PinnedShadow"
        x: panel.x
        y: panel.y + 2
        width: panel.width
        height: panel.height
        radius: UiScale.radius_8
        color: Theme.shadow
    }

    Rectangle {
        id: panel
        objectName: "PinnedPanel"
        x: dialog.width - width - 16
        y: 56
        width: dialog.panel_width
        height: dialog.panel_height
        color: Theme.dialog
        border.width: 1
        border.color: Theme.border_strong
        radius: UiScale.radius_8

        // The panel's column, top to bottom from 12 below its top edge, 8 apart: the header,
        // the separator, the line about no pins, and the list, which is as tall as its cards
        // need and no taller than the panel leaves; the rest of the panel stays empty.
        Item {
            id: header
            objectName: "PinnedHeader"
            x: 12
            y: 12
            width: dialog.content_width
            height: Math.max(26, title.implicitHeight)

            Text {
                id: title
                objectName: "PinnedTitle"
                width: header.width - close_button.width
                height: header.height
                text: "Pinned messages"
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_14
                color: Theme.text
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            OutlineButton {
                id: close_button
                objectName: "PinnedCloseButton"
                x: header.width - width
                label: "Close"
                onClicked: dialog.close()
            }
        }
        Rectangle {
            id: separator
            objectName: "PinnedSeparator"
            x: 12
            y: header.y + header.height + 8
            width: dialog.content_width
            height: 1
            color: Theme.divider
        }
        Loader {
            id: empty_line
            objectName: "PinnedEmptyText"
            active: rows.count === 0
            visible: active
            x: 12
            y: separator.y + 1 + 8
            width: dialog.content_width
            sourceComponent: Text {
                text: "No pinned messages yet."
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_12
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Flickable {
            id: list
            objectName: "PinnedList"
            x: 12
            y: empty_line.active ? empty_line.y + empty_line.height + 8 : separator.y + 1 + 8
            width: dialog.content_width
            height: Math.max(0, Math.min(cards.implicitHeight, panel.height - 12 - y))
            contentWidth: width
            contentHeight: cards.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: cards
                width: dialog.content_width
                spacing: 8
                Repeater {
                    model: dialog.messages
                    delegate: PinnedMessageRow {
                        objectName: "PinnedMessageRow"
                        width: dialog.content_width
                        author: model.author
                        body: model.text
                        time: model.time
                        author_color: model.color
                    }
                }
            }
        }
    }
}
