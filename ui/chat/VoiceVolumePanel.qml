import QtQuick

// "VOICE VOLUME": one slider row per other member of the voice room the user is in.
Rectangle {
    id: panel
    property Item chat: null

    height: column.implicitHeight
    color: Theme.panel
    border.width: 1
    border.color: Theme.border

    // The panel appears inside the model's own row-insert signal (its first other member); a
    // repeater given the model during that signal would add that row twice. It takes the model
    // once the signal is over.
    Component.onCompleted: Qt.callLater(() => {
        rows.model = Qt.binding(() => panel.chat ? panel.chat.voice_participants : null);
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
                chat: panel.chat
                name: model.name
                user_id: model.id
                volume: model.volume
            }
        }
    }
}
