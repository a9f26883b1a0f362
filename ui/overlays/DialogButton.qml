import QtQuick

// A button of an overlay's button row: the secondary one (Cancel, 34 high) or the primary one
// (Create, Join, 38 high). Its colour follows the pointer, pressed before hovered; only its label
// is exposed to assistive technology, as text.
Item {
    id: button
    property string label: ""
    property bool primary: false
    //! Clickable; the owner dims it.
    property bool active: true
    readonly property bool pressed: area.pressed
    readonly property bool hovered: area.containsMouse
    signal clicked()

    implicitWidth: caption.implicitWidth
    implicitHeight: primary ? 38 : 34

    Rectangle {
        objectName: "DialogButtonFace"
        anchors.fill: parent
        radius: Theme.radius_8
        color: button.primary ? (area.pressed ? Theme.button_accent_pressed : (area.containsMouse ? Theme.button_accent_hover : Theme.button_accent))
                              : (area.pressed ? Theme.button_pressed : (area.containsMouse ? Theme.button_hover : Theme.button))
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

        MouseArea {
            id: area
            anchors.fill: parent
            enabled: button.active
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }

        Text {
            id: caption
            objectName: "DialogButtonLabel"
            anchors.centerIn: parent
            text: button.label
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.weight: button.primary ? 600 : Font.Normal
            font.pixelSize: (button.primary ? 14 : 12) * Theme.scale
            color: Theme.text_on_accent
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
