import QtQuick

// The strip above the home view while the connection to the server is down: the status line
// the sign-in screen shows, on the warning tint, until the connection is back.
Rectangle {
    id: strip
    property string text: ""

    implicitHeight: 28
    color: Theme.warning_fill
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Rectangle {
        y: strip.height - 1
        width: strip.width
        height: 1
        color: Theme.warning_edge
    }

    Text {
        objectName: "ConnectionStatusText"
        x: 12
        width: strip.width - 24
        height: strip.height
        text: strip.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_12
        color: Theme.warning
    }
}
