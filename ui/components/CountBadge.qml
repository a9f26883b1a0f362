import QtQuick

// The red unread counter of the rail buttons and the channel rows.
Rectangle {
    id: badge
    property string text: ""
    property color border_color: Theme.badge_ring
    height: 16
    width: Math.max(label.implicitWidth + 10, 16)
    radius: 8
    color: Theme.alert
    border.width: 2
    border.color: badge.border_color

    Text {
        id: label
        text: badge.text
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        color: Theme.text_on_accent
        width: implicitWidth
        height: implicitHeight
        x: (badge.width - width) * 0.5
        y: (badge.height - height) * 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
