import QtQuick
import Quorvane

// "VOICE VOLUME": one slider row per other member of the voice room the user is in. A move
// leaves as `peer_volume_moved`.
Rectangle {
    id: panel
    required property ConversationArea conversation
    signal peer_volume_moved(string user_id, real value)

    height: column.implicitHeight
    color: Theme.panel
    border.width: 1
    border.color: Theme.border

    // The panel appears inside the model's own row-insert signal (its first other member); a
    // repeater given the model during that signal would add that row twice. It takes the model
    // once the signal is over.
    Component.onCompleted: Qt.callLater(() => {
        rows.model = Qt.binding(() => panel.conversation.voice_participants);
    })

    Column {
        id: column
        x: 10
        width: panel.width - 20
        topPadding: 10
        bottomPadding: 10
        spacing: 6

        Text {
            objectName: "VoiceVolumeCaption"
            width: column.width
            text: "VOICE VOLUME"
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_10
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Repeater {
            id: rows
            delegate: VoiceVolumeRow {
                objectName: "VoiceVolumeRow"
                width: column.width
                name: model.name
                user_id: model.id
                volume: model.volume
                onMoved: (user_id, value) => panel.peer_volume_moved(user_id, value)
            }
        }
    }
}
