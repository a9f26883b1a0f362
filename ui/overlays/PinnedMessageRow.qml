import QtQuick
import QtQuick.Layouts

// One pinned message in the pinned-messages panel: its author in the author's colour, the time
// it was sent and its text. It only shows; a click on it does nothing.
Rectangle {
    id: card
    property string author: ""
    property string body: ""
    property string time: ""
    property color author_color: Theme.pinned_author_fallback

    implicitHeight: column.implicitHeight + 16
    color: Theme.sunken
    border.width: 1
    border.color: Theme.border
    radius: Theme.radius_4

    ColumnLayout {
        id: column
        x: 10
        y: 8
        width: card.width - 20
        spacing: 2

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                objectName: "PinnedAuthor"
                Layout.fillWidth: true
                Layout.preferredWidth: implicitWidth
                Layout.minimumWidth: implicitWidth
                text: card.author
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_12
                color: card.author_color
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "PinnedTime"
                Layout.fillWidth: true
                Layout.preferredWidth: implicitWidth
                Layout.minimumWidth: implicitWidth
                text: card.time
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_10
                color: Theme.text_muted
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Text {
            objectName: "PinnedBody"
            Layout.fillWidth: true
            text: card.body
            textFormat: Text.PlainText
            // A word wider than the card (a link) breaks anywhere rather than run past its edge.
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            font.pixelSize: Theme.font_12
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
