import QtQuick

// The collapsible header above the text or the voice channels; a click, Enter or Space flips
// `collapsed`.
ButtonBase {
    id: header
    property string text: ""
    property bool collapsed: false
    property real sidebar_width: parent ? parent.width : 0
    readonly property color tint: hovered ? Theme.text : Theme.text_muted
    readonly property string chevron_path: collapsed ? "M 3 1 L 7 5 L 3 9" : "M 1 3 L 5 7 L 9 3"

    x: 8
    width: sidebar_width - 40
    height: 26
    label: text
    Accessible.checkable: true
    Accessible.checked: !collapsed
    onClicked: header.collapsed = !header.collapsed

    Canvas {
        id: chevron
        x: 2
        y: 8
        width: 10
        height: 10
        property color stroke: header.tint
        property bool pointing_right: header.collapsed
        onStrokeChanged: requestPaint()
        onPointing_rightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.strokeStyle = stroke;
            ctx.lineWidth = 1.5;
            ctx.beginPath();
            if (pointing_right) {
                ctx.moveTo(3, 1); ctx.lineTo(7, 5); ctx.lineTo(3, 9);
            } else {
                ctx.moveTo(1, 3); ctx.lineTo(5, 7); ctx.lineTo(9, 3);
            }
            ctx.stroke();
        }
    }

    Text {
        x: 14
        y: (26 - height) * 0.5
        width: implicitWidth
        height: implicitHeight
        text: header.text
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        font.letterSpacing: 1.0
        verticalAlignment: Text.AlignVCenter
        color: header.tint
        Behavior on color { ColorAnimation { duration: 120 } }
        Accessible.ignored: true
    }
}
