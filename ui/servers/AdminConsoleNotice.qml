import QtQuick

// The Admin section's body: the console itself opens as a full-screen window.
Item {
    id: notice
    property real sidebar_width: 320

    Column {
        x: 16
        y: 16
        spacing: 10
        Text {
            width: notice.sidebar_width - 32
            text: "Admin console"
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_14
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: notice.sidebar_width - 32
            text: "The admin panel is open as a full-screen window. Close it with Esc or the Close button."
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_fixed_12
            color: Theme.text_muted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
