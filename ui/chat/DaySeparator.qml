import QtQuick

// The label between two thin lines that divides the list by day, or marks a call.
Item {
    id: separator
    property string text: ""
    property bool deleted: false

    height: 16 + label.implicitHeight + 6

    Rectangle {
        x: 16
        y: 16 + label.implicitHeight / 2
        width: Math.max((separator.width - 32 - 24 - label.width) / 2, 0)
        height: 1
        color: "#12FFFFFF"
    }
    Text {
        id: label
        objectName: "DaySeparatorLabel"
        x: 16 + Math.max((separator.width - 32 - 24 - width) / 2, 0) + 12
        y: 16
        width: implicitWidth
        text: separator.text
        textFormat: Text.PlainText
        font.family: "Roboto Medium"
        font.pixelSize: 12 * UiScale.scale
        color: separator.deleted ? "#DA373C" : "#9C94AD"
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Rectangle {
        x: label.x + label.width + 12
        y: 16 + label.implicitHeight / 2
        width: Math.max((separator.width - 32 - 24 - label.width) / 2, 0)
        height: 1
        color: "#12FFFFFF"
    }
}
