import QtQuick

// The small outline button of the dialogs ("Close", "Cancel"): as wide as its label plus 16, 26
// high, a lighter border and a faint veil while hovered, a dark shade while pressed.
Item {
    id: button
    property string label: ""
    signal clicked()

    width: caption.implicitWidth + 16
    height: 26
    implicitWidth: width
    implicitHeight: 26

    Rectangle {
        anchors.fill: parent
        color: Theme.control
        border.width: 1
        border.color: area.containsMouse ? Theme.border_strong : Theme.border
        radius: Theme.radius_4
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }
    MouseArea {
        id: area
        objectName: "OutlineButtonArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Text {
        id: caption
        x: (button.width - width) / 2
        y: (button.height - height) / 2
        text: button.label
        textFormat: Text.PlainText
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_fixed_11
        color: Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Rectangle {
        anchors.fill: parent
        radius: Theme.radius_4
        color: area.pressed ? Theme.press_veil : area.containsMouse ? Theme.hover_veil : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120 } }
    }
}
