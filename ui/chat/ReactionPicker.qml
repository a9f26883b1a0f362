import QtQuick

// The quick reactions at the front of a message's action bar, one button per emoji the chat offers.
Row {
    id: picker
    property Item row: null
    spacing: 2

    Repeater {
        model: picker.row ? picker.row.quick_reactions : null
        delegate: QuickReactionButton {
            objectName: "QuickReactionButton"
            emoji: modelData !== undefined ? modelData : ""
            onHover_changed: (hovered) => { if (picker.row) picker.row.report_hover(hovered); }
            onClicked: {
                const r = picker.row;
                if (r && r.message) r.reaction_clicked(r.message.id, emoji);
            }
        }
    }
}
