import QtQuick

// A clickable line of text ("Forgot password?", "Change email").
Rectangle {
    id: link
    property string text: ""
    signal clicked()

    color: Theme.transparent
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
        Accessible.ignored: true
    }

    Text {
        id: label
        text: link.text
        textFormat: Text.PlainText
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_12
        color: area.containsMouse ? Theme.accent_light : Theme.text_muted
        width: implicitWidth
        height: implicitHeight
        x: (link.width - width) * 0.5
        y: (link.height - height) * 0.5
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    }
}
