import QtQuick

// A role or rank label on a filled pill ("STAFF", "OWNER").
Rectangle {
    id: badge
    property string text: ""
    property color text_color: Theme.text_on_accent
    color: Theme.alert
    height: 16
    width: Math.max(label.implicitWidth + 8, 16)
    radius: 8
    border.width: 1
    border.color: Theme.badge_ring

    Text {
        id: label
        text: badge.text
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        color: badge.text_color
        width: implicitWidth
        height: implicitHeight
        x: (badge.width - width) * 0.5
        y: (badge.height - height) * 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
