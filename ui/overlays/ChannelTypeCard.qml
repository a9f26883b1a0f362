import QtQuick
import QtQuick.Layouts

// One of the two channel-type choices of the create-channel dialog: an icon, a name and a line
// that says what the type is for. A click, Enter or Space only asks for the type; `selected`
// shows the state's.
ButtonBase {
    id: card
    property bool selected: false
    property string icon: ""
    property string icon_family: Qt.application.font.family
    property int icon_size: Theme.font_fixed_20
    property color icon_color: Theme.text_bright
    property string title: ""
    property string description: ""

    // The content band is 20 higher than its taller part, and the card 20 higher again.
    readonly property real band: Math.max(glyph.implicitHeight, labels.implicitHeight) + 20
    implicitHeight: band + 20
    corner: UiScale.radius_8
    label: title
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.description: description

    Rectangle {
        anchors.fill: parent
        radius: UiScale.radius_8
        color: card.selected ? Theme.accent_tint : Theme.chip
        border.width: 1
        border.color: card.selected ? Theme.accent : Theme.border
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }

        RowLayout {
            x: 10
            y: 10
            width: card.width - 20
            height: card.band
            spacing: 12

            Text {
                id: glyph
                objectName: "TypeIcon"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: implicitWidth
                Layout.minimumWidth: implicitWidth
                text: card.icon
                textFormat: Text.PlainText
                font.family: card.icon_family
                font.pixelSize: card.icon_size
                color: card.icon_color
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }

            ColumnLayout {
                id: labels
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredWidth: Math.max(name_text.implicitWidth, about_text.implicitWidth)
                Layout.minimumWidth: name_text.implicitWidth
                spacing: 2

                Text {
                    id: name_text
                    objectName: "TypeTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_14
                    color: Theme.text_bright
                    Accessible.ignored: true
                }
                Text {
                    id: about_text
                    objectName: "TypeDescription"
                    Layout.fillWidth: true
                    text: card.description
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.pixelSize: Theme.font_12
                    color: Theme.text_muted
                    Accessible.ignored: true
                }
            }
        }
    }
}
