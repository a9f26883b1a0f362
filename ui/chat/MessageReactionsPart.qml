import QtQuick

// The reactions under a message, one chip per emoji with its count, on one line.
Row {
    id: strip
    property var model: null
    signal clicked(string emoji)

    spacing: 4
    height: 22

    Repeater {
        model: strip.model
        delegate: ReactionChip {
            required property var modelData
            objectName: "ReactionChip"
            label: modelData.emoji + " " + modelData.count
            mine: !!modelData.reacted
            onClicked: strip.clicked(modelData.emoji)
        }
    }
}
