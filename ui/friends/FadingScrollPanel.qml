import QtQuick

// The frame of the friends and requests bodies: it fades in when made, scrolls its column with
// the pointer and the wheel (no bars), and scrolls whatever takes the keyboard into view.
Item {
    id: frame
    //! The column's padding at its top and bottom; its left and right margins are the rows' own.
    property real padding: 12
    property real spacing: 10
    default property alias content: column.data
    readonly property alias flickable: scroller

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 140 } }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: Math.max(width, column.width)
        contentHeight: column.height + 2 * frame.padding
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            y: frame.padding
            width: frame.width
            spacing: frame.spacing
        }

        // Brings an item of the column into view: what Tab gave the keyboard.
        function show(item) {
            if (!item || contentHeight <= height) return;
            let inside = item;
            while (inside && inside !== column) inside = inside.parent;
            if (!inside) return;
            const top = item.mapToItem(contentItem, 0, 0).y - frame.spacing;
            const bottom = top + item.height + 2 * frame.spacing;
            if (top < contentY) contentY = Math.max(0, top);
            else if (bottom > contentY + height) contentY = Math.min(contentHeight - height, bottom - height);
        }
    }

    readonly property Item focused_item: Window.activeFocusItem
    onFocused_itemChanged: scroller.show(focused_item)
}
