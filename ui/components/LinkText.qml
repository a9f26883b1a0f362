import QtQuick

// A clickable line of text ("Forgot password?", "Change email").
Rectangle {
    id: link
    property string text: ""
    signal clicked()

    color: "transparent"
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
        font.family: "Roboto"
        font.pixelSize: 12 * UiScale.scale
        color: area.containsMouse ? "#A78BFA" : "#9C94AD"
        width: implicitWidth
        height: implicitHeight
        x: (link.width - width) * 0.5
        y: (link.height - height) * 0.5
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    }
}
