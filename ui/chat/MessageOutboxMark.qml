import QtQuick

// Under a message of the user's own that waits in the outbox: that it is saved here and not on
// the server yet, or the backend's words when it refused the copy, with Retry and Remove.
Item {
    id: mark
    property var text: ""
    property bool refused: false
    signal retry_clicked()
    signal remove_clicked()
    implicitHeight: Math.max(caption.implicitHeight, refused ? retry_button.height : 0)
    height: implicitHeight

    Text {
        id: caption
        objectName: "MessageOutboxMarkText"
        width: mark.refused ? mark.width - buttons.width - 8 : mark.width
        anchors.verticalCenter: parent.verticalCenter
        text: mark.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        color: mark.refused ? Theme.error : Theme.text_muted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Row {
        id: buttons
        visible: mark.refused
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        OutlineButton {
            id: retry_button
            objectName: "OutboxRetryButton"
            label: "Retry"
            accessible_name: "Retry storing this message"
            onClicked: mark.retry_clicked()
        }
        OutlineButton {
            objectName: "OutboxRemoveButton"
            label: "Remove"
            accessible_name: "Remove this message"
            onClicked: mark.remove_clicked()
        }
    }
}
