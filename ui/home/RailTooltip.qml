import QtQuick

// The small dark label right of the server rail that names the fixed button under the pointer.
// It has no touch area, so the rail keeps its hover while the label lies beside it.
Item {
    id: tooltip
    property string text: ""

    // Eight pixels each side of the text, unscaled; the height is fixed.
    width: label.width + 16
    height: 26

    SoftShadow {
        width: tooltip.width
        height: tooltip.height
        color: Theme.shadow
        blur: 8
        offset_y: 1
        radius: UiScale.radius_8
    }

    Rectangle {
        objectName: "RailTooltipBox"
        width: tooltip.width
        height: tooltip.height
        radius: UiScale.radius_8
        color: Theme.floating

        Text {
            id: label
            objectName: "RailTooltipText"
            text: tooltip.text
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_12
            color: Theme.text_bright
            width: implicitWidth
            height: implicitHeight
            x: (tooltip.width - width) / 2
            y: (tooltip.height - height) / 2
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
