import QtQuick

// A message's picture as large as the window allows, on a dark backdrop over the whole window,
// or "[image unavailable]" while its bytes are not at hand. A click anywhere closes it through
// `close`; Escape reaches it through the window's own keys.
Item {
    id: viewer
    //! The picture's URL; "" while there is nothing to show.
    property string image: ""
    signal close()

    Rectangle {
        objectName: "ImageViewerBackdrop"
        anchors.fill: parent
        color: Theme.scrim_viewer

        MouseArea {
            objectName: "ImageViewerArea"
            anchors.fill: parent
            onClicked: viewer.close()
        }

        Loader {
            objectName: "ImageViewerPicture"
            active: viewer.image !== ""
            visible: active
            x: 32
            y: 32
            width: viewer.width - 64
            height: viewer.height - 64
            // The whole picture, scaled up or down to touch two opposite sides of the box.
            sourceComponent: Image {
                source: viewer.image
                // At most the box's size in device pixels: a photo larger than the window is not
                // kept whole.
                sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
                fillMode: Image.PreserveAspectFit
                smooth: true
                Accessible.role: Accessible.Graphic
            }
        }

        Loader {
            objectName: "ImageUnavailableText"
            active: viewer.image === ""
            visible: active
            x: (viewer.width - width) / 2
            y: (viewer.height - height) / 2
            sourceComponent: Text {
                text: "[image unavailable]"
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_14
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
