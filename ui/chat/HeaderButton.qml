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
    radius: Theme.radius_4
    border.width: 1
    // Pressed wins over hovered; the accent border never moves.
    color: pressed ? (active ? Theme.button_accent_pressed : Theme.control_pressed)
         : hovered ? (active ? Theme.button_accent_hover : Theme.hover)
                   : (active ? Theme.button_accent : Theme.control)
    border.color: active ? Theme.button_accent_hover : hovered ? Theme.border_strong : Theme.border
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
        font.pixelSize: Theme.font_12
        color: button.active ? Theme.text_on_accent : Theme.text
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
