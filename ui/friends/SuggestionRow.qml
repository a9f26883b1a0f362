import QtQuick
import QtQuick.Layouts

// One person suggested from the servers the user shares with them. "Add" does not send a
// request: it puts the name into the people search, whose results carry the request.
Rectangle {
    id: card
    // The row's item (SuggestionItem).
    property string display_name: ""
    property string initial: "?"
    property string subtitle: ""
    property string user_id: ""
    property string username: ""
    property string avatar: ""
    property color avatar_color: Theme.transparent
    property bool online: false
    property real sidebar_width: 320

    signal add_clicked(string username)
    signal profile_clicked(string user_id)

    width: sidebar_width - 24
    implicitHeight: line.implicitHeight + 20
    height: implicitHeight
    color: Theme.panel
    border.width: 1
    border.color: Theme.border
    radius: UiScale.radius_8
    clip: true

    RowLayout {
        id: line
        x: 10
        y: 10
        width: card.width - 20
        spacing: 10

        Avatar {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            color: card.avatar_color
            initial: card.initial
            image: card.avatar
            online: card.online
            show_status: true
        }
        Column {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignTop
            spacing: 2
            clip: true
            PlainLine {
                objectName: "SuggestionName"
                text: card.display_name
                font.pixelSize: Theme.font_fixed_13
            }
            PlainLine {
                objectName: "SuggestionDetail"
                text: card.subtitle
                font.pixelSize: Theme.font_fixed_11
                color: Theme.text_muted
            }
        }
        SmallActionButton {
            objectName: "SuggestionAddButton"
            Layout.alignment: Qt.AlignTop
            label: "Add"
            onClicked: card.add_clicked(card.username)
        }
        SmallActionButton {
            objectName: "SuggestionProfileButton"
            Layout.alignment: Qt.AlignTop
            label: "Profile"
            onClicked: card.profile_clicked(card.user_id)
        }
    }
}
