import QtQuick

// A tinted red box with a red bar on its left and the error text: the sign-in form's general
// error and the verification gate's error. Its height is the wrapped text's plus 24.
Rectangle {
    id: line
    property string text: ""

    implicitHeight: message.implicitHeight + 24
    height: implicitHeight
    color: Theme.error_fill
    border.width: 1
    border.color: Theme.error_edge
    radius: UiScale.radius_8

    Rectangle {
        objectName: "ErrorBar"
        width: 3
        height: line.height
        radius: 2
        color: Theme.error
    }

    Text {
        id: message
        objectName: "ErrorText"
        x: 14
        y: 12
        width: line.width - 26
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_fixed_13
        color: Theme.error
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
