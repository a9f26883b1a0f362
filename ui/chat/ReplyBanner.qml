import QtQuick

// The message being answered ("↩  Replying to Ada: …") with a "Cancel" that drops the target.
Rectangle {
    id: banner
    property string text: ""
    signal clicked()

    height: 36
    implicitHeight: 36
    color: "#141019"
    border.width: 1
    border.color: "#383045"
    radius: 8 * UiScale.scale

    Rectangle { x: 0; y: 0; width: 2; height: 36; color: "#7C4DE8" }

    // One line, never shortened: what does not fit is cut at the button.
    Text {
        objectName: "ReplyText"
        x: 10
        y: 10
        width: Math.max(banner.width - 30 - cancel.width, 0)
        height: 16
        text: banner.text
        textFormat: Text.PlainText
        color: "#E3DEEE"
        font.pixelSize: 12 * UiScale.scale
        verticalAlignment: Text.AlignVCenter
        clip: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    StripButton {
        id: cancel
        objectName: "ReplyCancelButton"
        x: banner.width - 10 - width
        y: 10
        label: "Cancel"
        onClicked: banner.clicked()
    }
}
