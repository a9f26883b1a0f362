import QtQuick

// The message being answered ("↩  Replying to Ada: …") with a "Cancel" that drops the target.
Rectangle {
    id: banner
    property string text: ""
    signal clicked()

    height: 36
    implicitHeight: 36
    color: Theme.sunken
    border.width: 1
    border.color: Theme.border
    radius: UiScale.radius_8

    Rectangle { x: 0; y: 0; width: 2; height: 36; color: Theme.accent_strong }

    // One line, never shortened: what does not fit is cut at the button.
    Text {
        objectName: "ReplyText"
        x: 10
        y: 10
        width: Math.max(banner.width - 30 - cancel.width, 0)
        height: 16
        text: banner.text
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: Theme.font_12
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    FrameButton {
        id: cancel
        objectName: "ReplyCancelButton"
        x: banner.width - 10 - width
        y: 10
        label: "Cancel"
        onClicked: banner.clicked()
    }
}
