import QtQuick

// The account's role pill beside its name ("OWNER", "STAFF", "MOD").
Rectangle {
    id: pill
    property string text: ""
    property color fill: Theme.transparent
    property color text_color: Theme.transparent
    height: 14
    width: label.implicitWidth + 8
    radius: Theme.radius_4
    color: pill.fill
    Text {
        id: label
        x: (pill.width - width) / 2
        y: (14 - height) / 2
        text: pill.text
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_fixed_9
        color: pill.text_color
        Accessible.role: Accessible.StaticText
        Accessible.name: pill.text
    }
}
