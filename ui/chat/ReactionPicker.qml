import QtQuick

// The quick reactions at the front of a message's action bar, one button per emoji the chat
// offers. The pointer on a button and a click leave as signals.
Row {
    id: picker
    //! The conversation's quick reactions (a string list).
    property var reactions: null
    signal pointer_changed(bool on)
    signal picked(string emoji)
    spacing: 2

    Repeater {
        model: picker.reactions
        delegate: QuickReactionButton {
            objectName: "QuickReactionButton"
            emoji: modelData !== undefined ? modelData : ""
            onHover_changed: (hovered) => picker.pointer_changed(hovered)
            onClicked: picker.picked(emoji)
        }
    }
}
