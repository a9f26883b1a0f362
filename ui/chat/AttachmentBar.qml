import QtQuick

// The attachment waiting in the composer: its thumbnail, "Image attached" and "Remove"; a
// recorded voice note shows a microphone and "Voice note" with its length instead.
Rectangle {
    id: bar
    property string image: ""
    //! The voice note's length ("0:07"); empty when what waits is a picture.
    property string voice_note_length: ""
    readonly property bool voice_note: voice_note_length !== ""
    signal clicked()

    height: 60
    implicitHeight: 60
    color: Theme.sunken
    border.width: 1
    border.color: Theme.border
    radius: UiScale.radius_8

    Rectangle {
        id: frame
        objectName: "AttachmentThumbnailFrame"
        x: 8
        y: 8
        width: 44
        height: 44
        color: Theme.panel
        border.width: 1
        border.color: Theme.border
        radius: Theme.radius_4
        Image {
            objectName: "AttachmentThumbnail"
            visible: !bar.voice_note
            width: 44
            height: 44
            source: visible ? bar.image : ""
            sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
            fillMode: Image.PreserveAspectCrop
            clip: true
            asynchronous: false
            Accessible.role: Accessible.Graphic
        }
        Text {
            objectName: "VoiceNoteMark"
            visible: bar.voice_note
            anchors.centerIn: parent
            text: "\uD83C\uDFA4"
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_fixed_18
            color: Theme.text_muted
            Accessible.ignored: true
        }
    }
    Text {
        objectName: "AttachmentLabel"
        x: 64
        y: 8
        width: Math.max(bar.width - 84 - remove.width, 0)
        height: 44
        text: bar.voice_note ? "Voice note · " + bar.voice_note_length : "Image attached"
        textFormat: Text.PlainText
        color: Theme.text_muted
        font.pixelSize: Theme.font_12
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    FrameButton {
        id: remove
        objectName: "AttachmentRemoveButton"
        x: bar.width - 8 - width
        y: 8
        label: "Remove"
        onClicked: bar.clicked()
    }
}
