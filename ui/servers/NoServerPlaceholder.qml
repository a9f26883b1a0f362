import QtQuick

// The Server section's body while no server is selected.
Item {
    id: placeholder
    property real sidebar_width: 320

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 140 } }

    Column {
        x: 16
        y: 16
        spacing: 6
        Text {
            width: placeholder.sidebar_width - 32
            text: "Pick a server on the left rail."
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_fixed_13
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: placeholder.sidebar_width - 32
            text: "Or press + to create / join."
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_12
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
