import QtQuick

// The red unread counter of the rail buttons and the channel rows.
Rectangle {
    id: badge
    property string text: ""
    property color border_color: "#141019"
    height: 16
    width: Math.max(label.implicitWidth + 10, 16)
    radius: 8
    color: "#DA373C"
    border.width: 2
    border.color: badge.border_color

    Text {
        id: label
        text: badge.text
        textFormat: Text.PlainText
        font.family: "Roboto Medium"
        font.pixelSize: 10 * UiScale.scale
        color: "#FFFFFF"
        width: implicitWidth
        height: implicitHeight
        x: (badge.width - width) * 0.5
        y: (badge.height - height) * 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
