import QtQuick

// The account's role pill beside its name ("OWNER", "STAFF", "MOD").
Rectangle {
    id: pill
    property string text: ""
    property color fill: "transparent"
    property color text_color: "transparent"
    height: 14
    width: label.implicitWidth + 8
    radius: 4 * UiScale.scale
    color: pill.fill
    Text {
        id: label
        x: (pill.width - width) / 2
        y: (14 - height) / 2
        text: pill.text
        textFormat: Text.PlainText
        font.pixelSize: 9
        color: pill.text_color
        Accessible.role: Accessible.StaticText
        Accessible.name: pill.text
    }
}
