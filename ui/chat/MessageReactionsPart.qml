import QtQuick

// The reactions under a message, one chip per emoji with its count, on one line.
Row {
    id: strip
    property var model: null
    signal clicked(string emoji)

    spacing: 4
    height: 22

    // Chips by position, not by the array: a row the list reuses hands in a new array for every
    // message, and an array model would rebuild every chip and lay its emoji out again (a colour
    // emoji glyph is a picture decoded at each layout). Counted, the chips stay and a label that
    // did not change costs nothing. The count passes through a typed property, which notifies
    // only when it changes: a Repeater handed the same number again rebuilds its chips.
    readonly property int chip_count: model ? model.length : 0
    Repeater {
        model: strip.chip_count
        delegate: ReactionChip {
            required property int index
            readonly property var reaction: strip.model && index < strip.model.length ? strip.model[index] : null
            objectName: "ReactionChip"
            label: reaction ? reaction.emoji + " " + reaction.count : ""
            mine: reaction ? !!reaction.reacted : false
            onClicked: if (reaction) strip.clicked(reaction.emoji)
        }
    }
}
