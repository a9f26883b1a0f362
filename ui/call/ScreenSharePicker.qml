import QtQuick
import QtQuick.Controls

// "SHARE YOUR SCREEN": the panel of the running call in which the user picks a whole screen or
// one window to share, and switches the system sound that goes with it. It keeps nothing of its
// own: the rows and the switch follow the window's properties, and the choices go out as
// signals that the state answers.
Rectangle {
    id: picker
    //! Rows of `ShareSourceItem`: `id` and `label`.
    property var sources: null
    property bool system_audio_on: false
    signal toggle_system_audio()
    signal source_picked(string source_id)

    readonly property int source_count: source_rows.count
    ModelCount { id: source_rows; model: picker.sources }
    readonly property real inner_width: Math.max(width - 24, 0)

    height: 260
    color: Theme.background

    Rectangle {
        width: picker.width
        height: 1
        color: Theme.divider
    }

    Column {
        id: top_column
        x: 12
        y: 12
        width: picker.inner_width
        spacing: 8

        Text {
            objectName: "ShareTitle"
            width: parent.width
            text: "SHARE YOUR SCREEN"
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_fixed_10
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "ShareExplanation"
            width: parent.width
            text: "Pick your whole screen or a single app window."
            font.family: Theme.font_regular
            font.pixelSize: Theme.font_fixed_12
            color: Theme.text_muted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            id: toggle_row
            width: parent.width
            height: Math.max(30, hint.implicitHeight)

            CallCardButton {
                id: audio_switch
                objectName: "SystemAudioToggle"
                label: picker.system_audio_on ? "SYSTEM AUDIO: ON" : "SYSTEM AUDIO: OFF"
                show_dot: true
                dot_color: picker.system_audio_on ? Theme.accent : Theme.switch_off
                fill: pressed ? Theme.control_pressed : hovered ? Theme.hover : Theme.transparent
                border_tint: hovered ? Theme.border_strong : Theme.border
                label_color: Theme.text
                onClicked: picker.toggle_system_audio()
            }
            Text {
                id: hint
                objectName: "SystemAudioHint"
                x: audio_switch.width + 8
                width: Math.max(toggle_row.width - x, 0)
                height: toggle_row.height
                text: "Shares what this computer plays, taken from your speakers’ monitor."
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_fixed_11
                color: Theme.text_muted
                wrapMode: Text.WordWrap
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        // While there is no row to offer, also when no model is bound.
        Loader {
            objectName: "LoadingSourcesLine"
            active: picker.source_count === 0
            visible: active
            width: parent.width
            sourceComponent: LoadingSourcesText { width: picker.inner_width }
        }
    }

    ListView {
        id: list
        objectName: "ShareSourceList"
        x: 12
        y: top_column.y + top_column.height + 8
        width: picker.inner_width
        height: Math.max(picker.height - 12 - y, 50)
        clip: true
        spacing: 2
        model: picker.sources
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: false
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: ShareSourceTile {
            required property int index
            required property var model
            objectName: "ShareSourceTile"
            width: ListView.view.width
            source_id: model.id
            label: model.label
            onPicked: (id) => picker.source_picked(id)
            // A row reached from the keyboard is scrolled into view.
            onActiveFocusChanged: if (activeFocus) ListView.view.positionViewAtIndex(index, ListView.Contain)
        }
    }
}
