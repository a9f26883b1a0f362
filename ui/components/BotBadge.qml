import QtQuick

// The fixed "BOT" tag of bot accounts.
Rectangle {
    id: badge
    height: 14
    width: label.implicitWidth + 10
    radius: Theme.radius_4
    color: Theme.accent

    Text {
        id: label
        text: "BOT"
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_fixed_9
        color: Theme.text_on_accent
        width: implicitWidth
        height: implicitHeight
        x: (badge.width - width) * 0.5
        y: (badge.height - height) * 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
