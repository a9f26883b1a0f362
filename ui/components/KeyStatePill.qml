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
    border.color: warning ? "#59F0B232" : "#4A4258"
    color: warning ? "#1AF0B232" : "#2E8B5CF6"

    Text {
        id: label
        text: pill.text
        textFormat: Text.PlainText
        font.family: "Roboto Medium"
        font.pixelSize: 11
        color: pill.warning ? "#F0B232" : "#A78BFA"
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
