import QtQuick

// The picture a message carries, fitted whole into a framed card; a click, Enter or Space asks
// for it enlarged.
ButtonBase {
    id: card
    property string source: ""

    width: 288
    height: 240
    corner: UiScale.radius_8
    label: "Picture, open it enlarged"

    Rectangle {
        anchors.fill: parent
        radius: card.corner
        color: Theme.sunken
        border.width: 1
        border.color: card.hovered ? Theme.accent : Theme.border
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }

    // The rounded clip, inset by the frame's border so the frame stays visible around the picture.
    Rectangle {
        x: 1
        y: 1
        width: card.width - 2
        height: card.height - 2
        radius: Math.max(card.corner - 1, 0)
        color: Theme.transparent
        clip: true

        Column {
            x: 3
            y: (card.height - height) / 2 - 1
            spacing: 4
            Image {
                objectName: "AttachmentImage"
                width: 280
                height: 210
                source: card.source
                // Decoded at the size of the card, not at the photo's own.
                sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                Accessible.role: Accessible.Graphic
            }
            Text {
                width: 280
                text: "click to enlarge"
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_10
                color: Theme.accent_pale
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
