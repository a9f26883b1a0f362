import QtQuick

// A round 30-px composer button with a text glyph. While `alert` the button is red with a white
// glyph whatever the pointer does.
Rectangle {
    id: button
    property string glyph: ""
    property int glyph_size: 16
    property bool alert: false
    property bool animate_border: true
    signal clicked()

    width: 30
    height: 30
    radius: 15
    border.width: 1
    color: alert ? "#DA373C" : area.containsMouse ? "#332B44" : "#1C1726"
    border.color: alert ? "#DA373C" : area.containsMouse ? "#4A4258" : "#383045"
    Behavior on color { ColorAnimation { duration: 120 } }
    Behavior on border.color { enabled: button.animate_border; ColorAnimation { duration: 120 } }

    Text {
        x: (30 - width) / 2
        y: (30 - height) / 2
        text: button.glyph
        font.pixelSize: button.glyph_size
        color: button.alert ? "#FFFFFF" : area.containsMouse ? "#E3DEEE" : "#9C94AD"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
