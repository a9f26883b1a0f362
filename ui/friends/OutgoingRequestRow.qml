import QtQuick

// One friend request the user sent that still waits: who, "@name", when, and withdraw or profile.
Rectangle {
    id: card
    // The row's item (OutgoingRequestItem).
    property string display_name: ""
    property string initial: "?"
    property string username: ""
    property string subtitle: ""
    property string request_id: ""
    property string user_id: ""
    property string avatar: ""
    property color avatar_color: Theme.transparent

    signal cancel_clicked(string request_id)
    signal profile_clicked(string user_id)

    implicitHeight: content.height + 20
    height: implicitHeight
    color: Theme.panel
    border.width: 1
    border.color: Theme.border
    radius: UiScale.radius_8
    clip: true

    Column {
        id: content
        x: 10
        y: 10
        width: card.width - 20
        spacing: 8

        Item {
            width: content.width
            height: Math.max(36, texts.implicitHeight)
            Avatar {
                color: card.avatar_color
                initial: card.initial
                image: card.avatar
            }
            Column {
                id: texts
                x: 46
                width: parent.width - 46
                spacing: 2
                clip: true
                PlainLine {
                    objectName: "OutgoingName"
                    text: card.display_name
                    font.pixelSize: Theme.font_14
                }
                PlainLine {
                    objectName: "OutgoingUsername"
                    text: "@" + card.username
                    font.pixelSize: Theme.font_fixed_11
                    color: Theme.text_muted
                }
                PlainLine {
                    objectName: "OutgoingSentText"
                    text: card.subtitle
                    font.pixelSize: Theme.font_fixed_11
                    color: Theme.text_muted
                }
            }
        }
        Flow {
            width: content.width
            spacing: 8
            SmallActionButton {
                objectName: "OutgoingCancelButton"
                label: "Cancel"
                accessible_name: "Cancel the request to " + card.display_name
                fill: Theme.danger_fill
                label_color: Theme.danger
                onClicked: card.cancel_clicked(card.request_id)
            }
            SmallActionButton {
                objectName: "OutgoingProfileButton"
                label: "Profile"
                onClicked: card.profile_clicked(card.user_id)
            }
        }
    }
}
