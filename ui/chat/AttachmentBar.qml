import QtQuick

// The attachment waiting in the composer: its thumbnail, "Image attached" and "Remove".
Rectangle {
    id: bar
    property string image: ""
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
            width: 44
            height: 44
            source: bar.image
            sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
            fillMode: Image.PreserveAspectCrop
            clip: true
            asynchronous: false
            Accessible.role: Accessible.Graphic
        }
    }
    Text {
        x: 64
        y: 8
        width: Math.max(bar.width - 84 - remove.width, 0)
        height: 44
        text: "Image attached"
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
