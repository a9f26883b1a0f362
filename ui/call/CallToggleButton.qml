import QtQuick

// A switch of the call card ("MUTE" / "UNMUTE"): outlined while off, a red tint while on. It
// keeps no state: its caption and look follow `on`, which the window writes back after the
// click has gone through the state.
CallCardButton {
    id: toggle
    property bool on: false
    property string off_text: ""
    property string on_text: ""

    label: on ? on_text : off_text
    fill: on ? Theme.danger_fill : pressed ? Theme.control_pressed : hovered ? Theme.hover : Theme.transparent
    border_tint: on ? Theme.alert : hovered ? Theme.border_strong : Theme.border
    label_color: on ? Theme.danger : Theme.text
    dot_color: on ? Theme.alert : Theme.accent
}
