import QtQuick

// The names that complete the "@" word being typed, one row each, just above the composer.
// The list and the keyboard's row live in the chat area.
Rectangle {
    id: popup
    property var names: null
    property int selected_index: 0
    signal picked(string name)

    // The popup comes into being inside the list's own insertion signal; a repeater given the
    // list there counts the inserted rows twice, so it takes the list one event later.
    property bool settled: false
    Component.onCompleted: Qt.callLater(() => { popup.settled = true; })

    implicitHeight: rows.implicitHeight + 8
    height: implicitHeight
    color: Theme.sunken
    border.width: 1
    border.color: Theme.border_strong
    radius: 6

    Column {
        id: rows
        x: 4
        y: 4
        width: popup.width - 8
        spacing: 2
        Repeater {
            model: popup.settled ? popup.names : null
            delegate: MentionRow {
                objectName: "MentionRow"
                required property int index
                required property string text
                width: rows.width
                name: text
                selected: index === popup.selected_index
                onPicked: (name) => popup.picked(name)
            }
        }
    }
}
