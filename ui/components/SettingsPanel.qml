import QtQuick

// The framed notice box of the server settings pages; red when it reports an error.
Rectangle {
    id: panel
    property string text: ""
    property bool error: false
    height: label.height + 20
    radius: 4 * UiScale.scale
    border.width: 1
    border.color: error ? "#DA373C" : "#4A4258"
    color: error ? "#24DA373C" : "#2E8B5CF6"

    Text {
        id: label
        x: 12
        y: 10
        width: panel.width - 24
        height: Math.max(implicitHeight, 0)
        text: panel.text
        textFormat: Text.PlainText
        font.pixelSize: 12
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
        color: panel.error ? "#DA373C" : "#E3DEEE"
    }
}
