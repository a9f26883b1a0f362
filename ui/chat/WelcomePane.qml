import QtQuick

// What the chat area shows while nothing is open: the glowing logo tile, a greeting, one line
// of guidance and a chip naming the rail's shortcuts.
Item {
    id: pane

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 140 } }

    readonly property real tile_radius: 12 * UiScale.scale + 4

    Column {
        id: column
        spacing: 10
        // As wide as its longest line, but never wider than the pane: the texts wrap inside it.
        width: Math.min(Math.max(76, heading.implicitWidth, subtitle.implicitWidth, hint.implicitWidth + 28),
                        Math.max(pane.width - 48, 76))
        x: (pane.width - width) / 2
        y: (pane.height - height) / 2

        Item {
            width: column.width
            height: 76
            Item {
                id: tile_cell
                width: 76
                height: 76
                x: (column.width - 76) / 2

                SoftShadow {
                    id: glow
                    objectName: "WelcomeGlow"
                    anchors.fill: parent
                    offset_y: 2
                    color: Theme.accent_glow
                    radius: pane.tile_radius
                    // The glow breathes between 14 and 24 with the animation clock, 2.6 s a swing.
                    // The phase follows the wall clock, so a re-created pane does not restart it.
                    readonly property real start_phase: (Date.now() % 2600) / 2600
                    property real phase: start_phase
                    blur: 14 + 10 * (0.5 + 0.5 * Math.sin(2 * Math.PI * phase))
                    Behavior on blur { NumberAnimation { duration: 200 } }
                    // Only while it is drawn in a window on screen: a glow the renderer leaves
                    // out, or one in a window hidden in the tray, would wake the program 60 times
                    // a second for nothing.
                    readonly property bool breathing: breath.running
                    NumberAnimation on phase {
                        id: breath
                        running: glow.drawn && glow.visible && glow.Window.visibility !== Window.Hidden
                                 && glow.Window.visibility !== Window.Minimized
                        from: glow.start_phase
                        to: glow.start_phase + 1
                        duration: 2600
                        loops: Animation.Infinite
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    color: Theme.accent
                    border.width: 1
                    border.color: Theme.accent_light
                    radius: pane.tile_radius
                    Text {
                        anchors.centerIn: parent
                        text: ">_"
                        textFormat: Text.PlainText
                        font.family: Theme.font_medium
                        font.pixelSize: Theme.font_fixed_28
                        color: Theme.text_bright
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
        Text {
            id: heading
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Welcome to Quorvane"
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_fixed_30
            color: Theme.text_bright
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: subtitle
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Pick a chat on the left, or add a friend to get started."
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_14
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            width: column.width
            height: chip.height
            Rectangle {
                id: chip
                width: Math.min(hint.implicitWidth + 28, column.width)
                height: Math.max(32, hint.height + 12)
                x: (column.width - width) / 2
                color: Theme.panel
                border.width: 1
                border.color: Theme.border
                Text {
                    id: hint
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, chip.width - 28)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Open a chat on the left, or find friends and add servers from the rail"
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_12
                    color: Theme.text_muted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
