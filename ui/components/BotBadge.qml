import QtQuick

// The fixed "BOT" tag of bot accounts.
Rectangle {
    id: badge
    height: 14
    width: label.implicitWidth + 10
    radius: 4 * UiScale.scale
    color: "#8B5CF6"

    Text {
        id: label
        text: "BOT"
        textFormat: Text.PlainText
        font.family: "Roboto Medium"
        font.pixelSize: 9
        color: "#FFFFFF"
        width: implicitWidth
        height: implicitHeight
        x: (badge.width - width) * 0.5
        y: (badge.height - height) * 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
