import QtQuick

// The text look of the button family: a clickable line of text ("Forgot password?", "Change
// email"), muted until the pointer is over it.
ButtonBase {
    id: link
    property string text: ""

    label: text
    implicitWidth: caption.implicitWidth
    implicitHeight: caption.implicitHeight

    Text {
        id: caption
        objectName: "LinkLabel"
        text: link.text
        textFormat: Text.PlainText
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_12
        color: link.hovered ? Theme.accent_light : Theme.text_muted
        width: implicitWidth
        height: implicitHeight
        x: (link.width - width) * 0.5
        y: (link.height - height) * 0.5
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        Accessible.ignored: true
    }
}
