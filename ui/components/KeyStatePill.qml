import QtQuick

// The encryption-key state of a direct conversation, amber when it asks for attention. Narrower
// than its text (`max_width`), it cuts the text short with an ellipsis.
Rectangle {
    id: pill
    property string text: ""
    property bool warning: false
    property real max_width: Infinity
    readonly property real natural_width: label.implicitWidth + 20
    height: 22
    width: Math.max(Math.min(natural_width, max_width), 0)
    radius: 11
    border.width: 1
    border.color: warning ? Theme.warning_edge : Theme.border_strong
    color: warning ? Theme.warning_fill : Theme.accent_tint

    Text {
        id: label
        objectName: "KeyStatePillText"
        text: pill.text
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_fixed_11
        color: pill.warning ? Theme.warning : Theme.accent_light
        width: Math.max(Math.min(implicitWidth, pill.width - 20), 0)
        height: implicitHeight
        elide: Text.ElideRight
        x: (pill.width - width) * 0.5
        y: (pill.height - height) * 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
