import QtQuick

// The composer's error: a refused or failed send, a refused attachment, a page that did not come
// (with Retry, which asks for it again).
ComposerNotice {
    id: line
    property string error: ""
    property bool can_retry: false
    signal retry()
    text: "\u26A0  " + error
    tint: Theme.error
    fill: Theme.error_fill
    edge: Theme.error_edge
    reserve: can_retry ? retry_button.width + 10 : 0

    OutlineButton {
        id: retry_button
        objectName: "RetryButton"
        visible: line.can_retry
        label: "Retry"
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        onClicked: line.retry()
    }
}
