import QtQuick

// The muted message that stands in an empty list.
Item {
    id: empty
    property string text: ""
    height: 120

    Text {
        x: 12
        y: 0
        width: empty.width - 24
        height: empty.height
        text: empty.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Theme.font_14
        color: Theme.text_muted
    }
}
