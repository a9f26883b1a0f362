import QtQuick

// A 36-px notice above the composer: a tinted card, an edge bar and one line of text that ends
// in "…" when it does not fit. The error and the warning lines differ only in colours.
Rectangle {
    id: notice
    property string text: ""
    property color tint: "#DA373C"
    property color fill: "#24DA373C"
    property color edge: "#99DA373C"

    height: 36
    implicitHeight: 36
    color: fill
    border.width: 1
    border.color: edge
    radius: 8 * UiScale.scale

    Rectangle { x: 0; y: 0; width: 3; height: 36; radius: 2; color: notice.tint }
    Text {
        objectName: "NoticeText"
        x: 14
        y: (36 - height) / 2
        width: Math.max(notice.width - 26, 0)
        text: notice.text
        textFormat: Text.PlainText
        color: notice.tint
        font.pixelSize: 12 * UiScale.scale
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
