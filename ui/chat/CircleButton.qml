import QtQuick

// A round 30-px composer button with a text glyph. While `alert` the button is red with a white
// glyph whatever the pointer does.
ButtonBase {
    id: button
    property string glyph: ""
    property int glyph_size: Theme.font_fixed_16
    property bool alert: false
    property bool animate_border: true

    width: 30
    height: 30
    corner: 15

    Rectangle {
        objectName: "CircleButtonFace"
        anchors.fill: parent
        radius: 15
        border.width: 1
        color: button.alert ? Theme.alert : button.hovered ? Theme.hover : Theme.control
        border.color: button.alert ? Theme.alert : button.hovered ? Theme.border_strong : Theme.border
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { enabled: button.animate_border; ColorAnimation { duration: 120 } }
    }
    Text {
        x: (30 - width) / 2
        y: (30 - height) / 2
        text: button.glyph
        font.pixelSize: button.glyph_size
        color: button.alert ? Theme.text_on_accent : button.hovered ? Theme.text : Theme.text_muted
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
