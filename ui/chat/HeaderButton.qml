import QtQuick

// The one text button of the conversation header: a bordered box as wide as its label + 20 and
// 30 high. `active` selects the violet accent look of a primary or switched-on button.
Rectangle {
    id: button
    property string label: ""
    property bool active: false
    signal clicked()

    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed

    width: label_text.implicitWidth + 20
    height: 30
    implicitWidth: width
    implicitHeight: height
    radius: 4 * UiScale.scale
    border.width: 1
    // Pressed wins over hovered; the accent border never moves.
    color: pressed ? (active ? "#6939D1" : "#141019")
         : hovered ? (active ? "#8B5CF6" : "#332B44")
                   : (active ? "#7C4DE8" : "#1C1726")
    border.color: active ? "#8B5CF6" : hovered ? "#4A4258" : "#383045"
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
        Accessible.ignored: true
    }

    Text {
        id: label_text
        objectName: "HeaderButtonLabel"
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: 12 * UiScale.scale
        color: button.active ? "#FFFFFF" : "#E3DEEE"
        width: implicitWidth
        height: implicitHeight
        // Centred on the box; a label taller than 30 reaches above and below it.
        x: (implicitWidth + 20 - width) / 2
        y: (30 - height) / 2
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
