import QtQuick

// The small text button of every staff action: a label on a tinted body with a thin outline,
// lighter while hovered and darker while pressed. Its sizes are fixed pixels; only the corners
// follow the UI scale.
Item {
    id: button
    property string text: ""
    property color fill: Theme.control
    property color text_color: Theme.text
    signal clicked()

    readonly property real corner: 4 * Theme.scale

    width: label.width + 16
    height: 26

    Rectangle {
        objectName: "StaffActionBody"
        anchors.fill: parent
        radius: button.corner
        color: button.fill
        border.width: 1
        border.color: area.containsMouse ? Theme.border_strong : Theme.border
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
        Accessible.ignored: true
    }

    Text {
        id: label
        objectName: "StaffActionLabel"
        text: button.text
        textFormat: Text.PlainText
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_fixed_11
        color: button.text_color
        width: implicitWidth
        height: implicitHeight
        x: (button.width - width) / 2
        y: (button.height - height) / 2
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        anchors.fill: parent
        radius: button.corner
        color: area.pressed ? Theme.press_veil : area.containsMouse ? Theme.hover_veil : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120 } }
    }
}
