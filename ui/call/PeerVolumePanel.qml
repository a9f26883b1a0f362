import QtQuick
import QtQuick.Controls

// "PEER VOLUME": how loud the call's peer is played, 0 to 500 %, and the share's statistics
// line while a share runs. Moves go to the band's commit timer, never straight to the window;
// the percentage shows the volume the state holds, not the slider's live position.
Rectangle {
    id: panel
    //! The committed gain of the peer (1 is 100 %).
    property real volume: 1
    property string stats_text: ""
    signal volume_moved(real value)

    height: 40
    color: Theme.panel

    Rectangle {
        width: panel.width
        height: 1
        color: Theme.divider
    }
    Text {
        id: caption
        objectName: "PeerVolumeCaption"
        x: 16
        height: 40
        text: "PEER VOLUME"
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_fixed_10
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Slider {
        id: slider
        objectName: "PeerVolumeSlider"
        x: caption.x + caption.width + 10
        width: 160
        height: 40
        from: 0
        to: 5
        stepSize: 0.05
        value: panel.volume
        Accessible.name: "Peer volume"
        onMoved: {
            // From the first move on the slider keeps the user's value: a commit coming back
            // mid-drag must not pull it to an older one.
            value = value;
            panel.volume_moved(value);
        }
    }
    Text {
        id: percent
        objectName: "PeerVolumePercent"
        x: slider.x + slider.width + 10
        height: 40
        text: Math.round(panel.volume * 100) + "%"
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_fixed_11
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Loader {
        objectName: "PeerVolumeStats"
        active: panel.stats_text.length > 0
        visible: active
        x: percent.x + percent.width + 10
        width: Math.max(panel.width - 16 - x, 0)
        height: 40
        sourceComponent: Text {
            text: panel.stats_text
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_fixed_11
            color: Theme.accent
            elide: Text.ElideRight
            maximumLineCount: 1
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
