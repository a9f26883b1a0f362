import QtQuick

// The small bordered text button of the composer's strips ("Cancel" of the reply banner,
// "Remove" of the attachment bar): as wide as its label plus 20, 30 high.
Rectangle {
    id: button
    property string label: ""
    signal clicked()

    width: caption.implicitWidth + 20
    height: 30
    radius: 4 * UiScale.scale
    border.width: 1
    color: area.pressed ? "#141019" : area.containsMouse ? "#332B44" : "#1C1726"
    border.color: area.containsMouse ? "#4A4258" : "#383045"
    Behavior on color { ColorAnimation { duration: 120 } }
    Behavior on border.color { ColorAnimation { duration: 120 } }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Text {
        id: caption
        objectName: "StripLabel"
        x: (button.width - width) / 2
        y: (30 - height) / 2
        text: button.label
        color: "#E3DEEE"
        font.pixelSize: 12 * UiScale.scale
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
