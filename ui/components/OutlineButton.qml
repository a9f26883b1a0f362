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
        color: "#1C1726"
        border.width: 1
        border.color: area.containsMouse ? "#4A4258" : "#383045"
        radius: 4 * UiScale.scale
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
        font.family: "Roboto"
        font.pixelSize: 11
        color: "#E3DEEE"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Rectangle {
        anchors.fill: parent
        radius: 4 * UiScale.scale
        color: area.pressed ? "#2E000000" : area.containsMouse ? "#0DFFFFFF" : "#00000000"
        Behavior on color { ColorAnimation { duration: 120 } }
    }
}
