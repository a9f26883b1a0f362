import QtQuick

// A role or rank label on a filled pill ("STAFF", "OWNER").
Rectangle {
    id: badge
    property string text: ""
    property color text_color: "#FFFFFF"
    color: "#DA373C"
    height: 16
    width: Math.max(label.implicitWidth + 8, 16)
    radius: 8
    border.width: 1
    border.color: "#141019"

    Text {
        id: label
        text: badge.text
        textFormat: Text.PlainText
        font.family: "Roboto Medium"
        font.pixelSize: 10 * UiScale.scale
        color: badge.text_color
        width: implicitWidth
        height: implicitHeight
        x: (badge.width - width) * 0.5
        y: (badge.height - height) * 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
