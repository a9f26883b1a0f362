import QtQuick

// Who else is typing: three hopping dots and the window's text ("Ada is typing…"). The dots
// read one clock, so they hop in turn for as long as the line exists.
Item {
    id: line
    property string text: ""
    // Milliseconds of the animation clock; `animated` off holds it where it is set.
    property bool animated: true
    property real clock_ms: 0

    // A dot is up while the sine of its phase, 40° behind the dot before it, exceeds 0.35.
    function dot_up(t, i) {
        const phase = (t % 1200) / 1200 * 360 - 40 * i;
        return Math.sin(phase * Math.PI / 180) > 0.35;
    }

    implicitHeight: Math.max(14, label.implicitHeight)
    height: implicitHeight

    FrameAnimation {
        running: line.animated
        onTriggered: line.clock_ms = elapsedTime * 1000
    }

    Item {
        id: dots
        width: 26
        height: 14
        Repeater {
            model: 3
            delegate: Rectangle {
                objectName: "TypingDot"
                required property int index
                readonly property bool up: line.dot_up(line.clock_ms, index)
                x: 2 + 8 * index
                y: up ? 2 : 4.5
                width: 5
                height: 5
                radius: 2.5
                color: Theme.accent
                opacity: up ? 1 : 0.35
            }
        }
    }
    Text {
        id: label
        objectName: "TypingText"
        x: 32
        width: Math.max(line.width - 32, 0)
        height: line.height
        text: line.text
        textFormat: Text.PlainText
        color: Theme.accent
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_fixed_11
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
