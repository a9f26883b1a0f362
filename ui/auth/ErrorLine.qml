import QtQuick

// A tinted red box with a red bar on its left and the error text: the sign-in form's general
// error and the verification gate's error. Its height is the wrapped text's plus 24.
Rectangle {
    id: line
    property string text: ""

    implicitHeight: message.implicitHeight + 24
    height: implicitHeight
    color: "#24DA373C"
    border.width: 1
    border.color: "#99DA373C"
    radius: UiScale.radius_8

    Rectangle {
        objectName: "ErrorBar"
        width: 3
        height: line.height
        radius: 2
        color: "#DA373C"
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
        font.family: "Roboto"
        font.pixelSize: 13
        color: "#DA373C"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
