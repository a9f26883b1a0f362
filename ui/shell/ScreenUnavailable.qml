import QtQuick

// What a full-window screen shows when it cannot be loaded: a line saying so and the way back,
// which Escape takes too. It holds the keyboard while it is shown, so the keys reach it.
Rectangle {
    id: notice
    signal back()

    color: Theme.background
    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: notice.back()

    // Clicks beside the line land here, not on the screen underneath.
    MouseArea {
        anchors.fill: parent
        onPressed: notice.forceActiveFocus(Qt.MouseFocusReason)
    }

    Column {
        anchors.centerIn: parent
        spacing: 16
        Text {
            objectName: "ScreenUnavailableText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "This screen could not be loaded."
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_14
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        OutlineButton {
            objectName: "ScreenUnavailableBack"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Back"
            onClicked: notice.back()
        }
    }
}
