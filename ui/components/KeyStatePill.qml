import QtQuick

// The encryption-key state of a direct conversation, amber when it asks for attention.
Rectangle {
    id: pill
    property string text: ""
    property bool warning: false
    height: 22
    width: label.implicitWidth + 20
    radius: 11
    border.width: 1
    border.color: warning ? Theme.warning_edge : Theme.border_strong
    color: warning ? Theme.warning_fill : Theme.accent_tint

    Text {
        id: label
        text: pill.text
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_fixed_11
        color: pill.warning ? Theme.warning : Theme.accent_light
        width: implicitWidth
        height: implicitHeight
        x: (pill.width - width) * 0.5
        y: (pill.height - height) * 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
