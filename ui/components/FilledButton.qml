import QtQuick

// A rounded button with a centred label, in the accent or the secondary look: its fill follows
// pressed, hovered and normal in that order. It takes no keyboard focus.
Rectangle {
    id: button
    property string label: ""
    //! The accent look (the main action of a form); otherwise the secondary one.
    property bool accent: false
    property real label_size: Theme.font_12
    readonly property real label_width: caption.implicitWidth
    signal clicked()

    radius: Theme.radius_8
    color: accent ? (area.pressed ? Theme.button_accent_pressed : area.containsMouse ? Theme.button_accent_hover : Theme.button_accent)
                  : (area.pressed ? Theme.button_pressed : area.containsMouse ? Theme.button_hover : Theme.button)
    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

    MouseArea {
        id: area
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
        font.family: Theme.font_medium
        font.pixelSize: button.label_size
        font.weight: button.accent ? Font.DemiBold : Font.Normal
        color: Theme.text_on_accent
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
