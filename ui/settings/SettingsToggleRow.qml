import QtQuick

// One on/off setting: title, explanation and a switch at the right edge. The switch shows
// `checked` and reports each press through `toggled`; it moves only when its owner's value does.
Item {
    id: row
    property string title: ""
    property string description: ""
    property bool checked: false
    signal toggled()

    implicitHeight: Math.max(texts.implicitHeight, 24)
    height: implicitHeight

    Column {
        id: texts
        width: Math.max(0, row.width - UiScale.space_12 - 42)
        spacing: 2
        Text {
            width: texts.width
            text: row.title
            textFormat: Text.PlainText
            font.family: Theme.font_regular
            font.pixelSize: Theme.font_14
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        SettingsText {
            width: texts.width
            text: row.description
            font.pixelSize: Theme.font_12
        }
    }

    ButtonBase {
        id: track_button
        objectName: "Switch"
        x: row.width - 42
        y: (row.height - 24) / 2
        width: 42
        height: 24
        corner: 12
        accessible_name: row.title
        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: row.checked
        onClicked: row.toggled()

        Rectangle {
            objectName: "SwitchTrack"
            anchors.fill: parent
            radius: 12
            border.width: 1
            color: row.checked ? Theme.accent : Theme.sunken
            border.color: row.checked ? Theme.accent : Theme.border_strong
            Behavior on color { ColorAnimation { duration: 150 } }
            Behavior on border.color { ColorAnimation { duration: 150 } }
            Rectangle {
                objectName: "SwitchKnob"
                width: 18
                height: 18
                radius: 9
                y: 3
                x: row.checked ? 21 : 3
                color: Theme.text_on_accent
                Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.InOutCubic } }
            }
        }
    }
}
