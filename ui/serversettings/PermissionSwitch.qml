import QtQuick

// An on/off switch of the role editor: a 40 × 22 track with a knob that slides to the right
// when on. Only the track takes clicks; a switch that is not enabled is dimmed.
ButtonBase {
    id: toggle
    property bool on: false

    implicitWidth: 40
    implicitHeight: 22
    corner: height / 2
    opacity: enabled ? 1.0 : 0.4
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: on

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: toggle.on ? Theme.accent : Theme.sunken
        border.width: 1
        border.color: toggle.on ? Theme.accent : Theme.border_strong
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    Rectangle {
        objectName: "SwitchKnob"
        width: 16
        height: 16
        radius: 8
        y: 3
        x: toggle.on ? 21 : 3
        color: Theme.text_bright
        Behavior on x { NumberAnimation { duration: 150 } }
    }
}
