import QtQuick

// The label between two thin lines that divides the list by day, or marks a call.
Item {
    id: separator
    //! A script value, read by the label and its accessible name without a copy each.
    property var text: ""
    property bool deleted: false

    height: 16 + label.implicitHeight + 6

    Rectangle {
        x: 16
        y: 16 + label.implicitHeight / 2
        width: Math.max((separator.width - 32 - 24 - label.width) / 2, 0)
        height: 1
        color: Theme.divider
    }
    Text {
        id: label
        objectName: "DaySeparatorLabel"
        x: 16 + Math.max((separator.width - 32 - 24 - width) / 2, 0) + 12
        y: 16
        width: implicitWidth
        text: separator.text
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_12
        color: separator.deleted ? Theme.danger : Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: separator.text
    }
    Rectangle {
        x: label.x + label.width + 12
        y: 16 + label.implicitHeight / 2
        width: Math.max((separator.width - 32 - 24 - label.width) / 2, 0)
        height: 1
        color: Theme.divider
    }
}
