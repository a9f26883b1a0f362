import QtQuick
import QtQuick.Layouts

// One pinned message in the pinned-messages panel: its author in the author's colour, the time
// it was sent and its text. It only shows; a click on it does nothing.
Rectangle {
    id: card
    property string author: ""
    property string body: ""
    property string time: ""
    property color author_color: "#3D946B"

    implicitHeight: column.implicitHeight + 16
    color: "#141019"
    border.width: 1
    border.color: "#383045"
    radius: 4 * UiScale.scale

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
                font.family: "Roboto Medium"
                font.pixelSize: 12 * UiScale.scale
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
                font.pixelSize: 10 * UiScale.scale
                color: "#9C94AD"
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
            wrapMode: Text.WordWrap
            font.pixelSize: 12 * UiScale.scale
            color: "#E3DEEE"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
