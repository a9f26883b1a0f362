import QtQuick

// "Loading…", its opacity drifting slowly with the animation clock while the messages load.
Item {
    id: loading
    width: label.implicitWidth
    height: label.implicitHeight

    // The clock's milliseconds / 420, read as degrees: one swing between 0.3 and 1 takes 151.2 s.
    // No initial value: qmllint takes one for a binding beside the animation (a real starts at 0).
    property real clock_ms
    NumberAnimation on clock_ms { from: 0; to: 151200; duration: 151200; loops: Animation.Infinite }

    Text {
        id: label
        opacity: 0.65 + 0.35 * Math.sin(loading.clock_ms / 420 * Math.PI / 180)
        text: "Loading…"
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_14
        color: Theme.text_muted
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
