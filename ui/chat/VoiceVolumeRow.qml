import QtQuick
import QtQuick.Controls

// One other member of the voice room: name, playback-volume slider (0 to 500 %) and the volume
// the state holds. Moves leave as `moved`, for the chat area's debounce, never straight to the
// window.
Item {
    id: row
    property string name: ""
    property string user_id: ""
    property real volume: 1
    signal moved(string user_id, real value)

    height: Math.max(name_text.implicitHeight, slider.implicitHeight, percent.implicitHeight)

    Text {
        id: name_text
        objectName: "VoiceVolumeName"
        width: 140
        height: row.height
        text: row.name
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_fixed_12
        color: Theme.text
        elide: Text.ElideRight
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Slider {
        id: slider
        objectName: "VoiceVolumeSlider"
        x: 150
        width: Math.max(row.width - 140 - 40 - 20, 0)
        height: row.height
        from: 0
        to: 5
        stepSize: 0.05
        value: row.volume
        Accessible.name: row.name
        onMoved: row.moved(row.user_id, value)
    }
    Text {
        id: percent
        objectName: "VoiceVolumePercent"
        x: row.width - 40
        width: 40
        height: row.height
        // The applied volume, not the slider's live position: it changes once the state has it.
        text: Math.round(row.volume * 100) + "%"
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_fixed_11
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
