import QtQuick

// A 36-px notice above the composer: a tinted card, an edge bar and one line of text that ends
// in "…" when it does not fit. The error and the warning lines differ only in colours.
Rectangle {
    id: notice
    property string text: ""
    property color tint: Theme.error
    property color fill: Theme.error_fill
    property color edge: Theme.error_edge
    //! Room kept at the right end for a control the line holds.
    property real reserve: 0

    height: 36
    implicitHeight: 36
    color: fill
    border.width: 1
    border.color: edge
    radius: UiScale.radius_8

    Rectangle { x: 0; y: 0; width: 3; height: 36; radius: 2; color: notice.tint }
    Text {
        objectName: "NoticeText"
        x: 14
        y: (36 - height) / 2
        width: Math.max(notice.width - 26 - notice.reserve, 0)
        text: notice.text
        textFormat: Text.PlainText
        color: notice.tint
        font.pixelSize: Theme.font_12
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
