import QtQuick

// The framed notice box of the server settings pages; red when it reports an error.
Rectangle {
    id: panel
    property string text: ""
    property bool error: false
    height: label.height + 20
    radius: Theme.radius_4
    border.width: 1
    border.color: error ? Theme.error : Theme.border_strong
    color: error ? Theme.error_fill : Theme.accent_tint

    Text {
        id: label
        x: 12
        y: 10
        width: panel.width - 24
        height: Math.max(implicitHeight, 0)
        text: panel.text
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_fixed_12
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
        color: panel.error ? Theme.error : Theme.text
    }
}
