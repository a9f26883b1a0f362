import QtQuick

// A rounded button with a centred label, in the accent or the secondary look: its fill follows
// pressed, hovered and normal in that order. It takes no keyboard focus.
Rectangle {
    id: button
    property string label: ""
    //! The accent look (the main action of a form); otherwise the secondary one.
    property bool accent: false
    property real label_size: 12 * UiScale.scale
    readonly property real label_width: caption.implicitWidth
    signal clicked()

    radius: UiScale.radius_8
    color: accent ? (area.pressed ? "#6939D1" : area.containsMouse ? "#8B5CF6" : "#7C4DE8")
                  : (area.pressed ? "#383045" : area.containsMouse ? "#584E6B" : "#453D54")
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
        font.family: "Roboto Medium"
        font.pixelSize: button.label_size
        font.weight: button.accent ? Font.DemiBold : Font.Normal
        color: "#FFFFFF"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
