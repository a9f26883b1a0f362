import QtQuick

// Stand-in for a message row until the rows of their own are built: the author and the body on
// one plain line, so the list has real rows to lay out and virtualise.
Item {
    id: row
    height: line.implicitHeight + 8
    Text {
        id: line
        x: 16
        y: 4
        width: row.width - 32
        text: (model.author_name ? model.author_name + ": " : "") + (model.body || "")
        textFormat: Text.PlainText
        font.pixelSize: 14 * UiScale.scale
        color: "#E3DEEE"
        elide: Text.ElideRight
    }
}
