import QtQuick
import Quorvane

// The call across the top of the home view: no height without a call; with one, the card row
// (pulsing dot while it rings, status pill, status line, the buttons of its state) and, in a
// running call, the peer volume strip. Amber while the call rings, violet otherwise. It keeps
// no call state of its own: what it shows is the call area's, and its buttons call the area's callbacks.
Rectangle {
    id: band
    //! The call area of the window interface.
    required property CallArea call
    // The most height the band may take; the enlarged stream tile grows into it, never beyond.
    property real room: Infinity

    // The peer volume waiting to be committed, and its commit: the first move after a quiet
    // moment goes out 400 ms later with the value then current, and a drag every 400 ms. Kept
    // here, not in the strip, so a move just before the call ends still goes out.
    property real pending_peer_volume: call.all_users_volume
    property int peer_volume_edit_count: 0
    readonly property int peer_volume_delay: 400
    function peer_volume_moved(value) {
        pending_peer_volume = value;
        peer_volume_edit_count = Math.min(peer_volume_edit_count + 1, 2147483647);
        // A running timer keeps its schedule.
        commit_timer.start();
    }
    Timer {
        id: commit_timer
        objectName: "PeerVolumeCommitTimer"
        interval: band.peer_volume_delay
        repeat: false
        // The call's peer is the volume table's "*".
        onTriggered: band.call.set_peer_volume("*", band.pending_peer_volume)
    }

    readonly property real open_height: card.height + (volume_slot.active ? volume_slot.height : 0)
                                        + (picker_slot.active ? picker_slot.height : 0)
                                        + (stream_slot.active && stream_slot.item ? stream_slot.item.height : 0)
    height: call.call_present ? open_height : 0
    Behavior on height { NumberAnimation { duration: 140; easing.type: Easing.Linear } }
    clip: true
    color: Theme.call_band
    visible: height > 0
    // A control that held the keyboard and went (a picked row, the closed picker) leaves it on
    // its slot: the window's keys still work from there.
    Keys.onPressed: (event) => { WindowKeys.take(event, Window.window); }

    // While the call rings the dot pulses on the frame clock, one cycle every 93.6 s.
    FrameAnimation {
        id: pulse_clock
        running: band.call.call_ringing
    }

    Rectangle {
        id: card
        objectName: "CallCard"
        width: band.width
        height: 56
        color: band.call.call_ringing ? Theme.warning_fill : Theme.call_band
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }

        Rectangle {
            objectName: "CallAccentStrip"
            width: 3
            height: 56
            color: band.call.call_ringing ? Theme.warning : Theme.accent
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        }
        Rectangle {
            y: 55
            width: card.width
            height: 1
            color: band.call.call_ringing ? Theme.warning_edge : Theme.border
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        }
        Text {
            id: dot
            objectName: "CallStatusDot"
            x: 16
            height: 56
            text: "\u25CF"
            font.pixelSize: Theme.font_fixed_9
            verticalAlignment: Text.AlignVCenter
            color: band.call.call_ringing ? Theme.warning : Theme.accent
            opacity: band.call.call_ringing
                     ? 0.55 + 0.45 * Math.sin(pulse_clock.elapsedTime * 1000 / 260 * Math.PI / 180) : 1.0
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            id: pill
            objectName: "CallStatusPill"
            x: dot.x + dot.width + 10
            y: (56 - height) / 2
            width: pill_label.implicitWidth + 14
            height: 18
            radius: 9
            border.width: 1
            color: band.call.call_ringing ? Theme.warning_row_fill : Theme.accent_tint
            border.color: band.call.call_ringing ? Theme.warning : Theme.border_strong
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
            Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
            Text {
                id: pill_label
                objectName: "CallStatusLabel"
                anchors.centerIn: parent
                text: band.call.call_ringing ? (band.call.call_incoming ? "INCOMING CALL" : "OUTGOING CALL") : "IN CALL"
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_fixed_9
                color: band.call.call_ringing ? Theme.warning : Theme.accent
                Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Text {
            objectName: "CallStatusLine"
            x: pill.x + pill.width + 10
            width: Math.max(buttons.x - 10 - x, 0)
            height: 56
            text: band.call.call_banner_text
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_fixed_13
            color: Theme.text
            elide: Text.ElideRight
            maximumLineCount: 1
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // The buttons of the call's state, right-aligned in this order; each exists only while
        // its state holds, so one that comes back starts idle.
        Row {
            id: buttons
            x: card.width - 12 - width
            y: (56 - 30) / 2
            spacing: 10
            Loader {
                objectName: "AcceptCallButton"
                active: band.call.call_ringing && band.call.call_incoming
                visible: active
                sourceComponent: CallCardButton {
                    label: "ACCEPT"
                    fill: Theme.success
                    border_tint: Theme.success
                    label_color: Theme.text_on_accent
                    onClicked: band.call.accept_incoming_call()
                }
            }
            Loader {
                objectName: "DeclineCallButton"
                active: band.call.call_ringing && band.call.call_incoming
                visible: active
                sourceComponent: CallCardButton {
                    label: "DECLINE"
                    fill: Theme.alert
                    border_tint: Theme.alert
                    label_color: Theme.text_on_accent
                    onClicked: band.call.decline_call()
                }
            }
            Loader {
                objectName: "CancelCallButton"
                active: band.call.call_ringing && !band.call.call_incoming
                visible: active
                sourceComponent: CallCardButton {
                    label: "CANCEL"
                    fill: pressed ? Theme.control_pressed : hovered ? Theme.hover : Theme.transparent
                    border_tint: hovered ? Theme.border_strong : Theme.border
                    label_color: Theme.text
                    onClicked: band.call.end_call()
                }
            }
            Loader {
                objectName: "MuteMicButton"
                active: band.call.call_connected
                visible: active
                sourceComponent: CallToggleButton {
                    on: band.call.call_mic_muted
                    off_text: "MUTE"
                    on_text: "UNMUTE"
                    show_dot: true
                    onClicked: band.call.call_bar_toggle_mute()
                }
            }
            Loader {
                objectName: "MuteAllButton"
                active: band.call.call_connected
                visible: active
                sourceComponent: CallToggleButton {
                    on: band.call.call_deafened
                    off_text: "MUTE ALL"
                    on_text: "UNMUTE ALL"
                    onClicked: band.call.mute_all()
                }
            }
            Loader {
                objectName: "ShareScreenButton"
                active: band.call.call_connected
                visible: active
                sourceComponent: CallToggleButton {
                    on: band.call.call_screen_sharing
                    off_text: "SHARE SCREEN"
                    on_text: "STOP SHARING"
                    // Read at the click: the same button opens the picker or stops the share.
                    onClicked: band.call.call_screen_sharing ? band.call.stop_sharing() : band.call.toggle_screen_share_picker()
                }
            }
            Loader {
                objectName: "MuteStreamButton"
                active: band.call.call_connected && band.call.live_stream_visible
                visible: active
                sourceComponent: CallToggleButton {
                    on: band.call.live_stream_muted
                    off_text: "MUTE STREAM"
                    on_text: "UNMUTE STREAM"
                    onClicked: band.call.toggle_stream_muted()
                }
            }
            Loader {
                objectName: "HangUpButton"
                active: band.call.call_connected
                visible: active
                sourceComponent: CallCardButton {
                    label: "HANG UP"
                    fill: Theme.alert
                    border_tint: Theme.alert
                    label_color: Theme.text_on_accent
                    onClicked: band.call.end_call()
                }
            }
        }
    }

    Loader {
        id: volume_slot
        objectName: "PeerVolumePanel"
        y: card.height
        width: band.width
        height: 40
        active: band.call.call_connected
        visible: active
        sourceComponent: PeerVolumePanel {
            width: band.width
            volume: band.call.all_users_volume
            stats_text: band.call.call_stats_text
            onVolume_moved: (value) => band.peer_volume_moved(value)
        }
    }

    Loader {
        id: picker_slot
        objectName: "ScreenSharePicker"
        y: card.height + (volume_slot.active ? volume_slot.height : 0)
        width: band.width
        height: 260
        active: band.call.call_connected && band.call.call_share_picker_open
        visible: active
        sourceComponent: ScreenSharePicker {
            width: band.width
            sources: band.call.share_sources
            system_audio_on: band.call.call_share_system_audio
            onToggle_system_audio: band.call.toggle_system_audio()
            onSource_picked: (id) => band.call.pick_share_source(id)
        }
    }

    Loader {
        id: stream_slot
        objectName: "LiveStreamTile"
        y: picker_slot.y + (picker_slot.active ? picker_slot.height : 0)
        width: band.width
        active: band.call.live_stream_visible
        visible: active
        sourceComponent: LiveStreamTile {
            width: band.width
            room: band.room - stream_slot.y
            live_stream_frame: band.call.live_stream_frame
            live_stream_title: band.call.live_stream_title
            live_stream_enlarged: band.call.live_stream_enlarged
            onEnlarge_clicked: band.call.toggle_stream_enlarged()
        }
    }
}
