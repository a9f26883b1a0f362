import QtQuick
import QtQuick.Layouts
import Quorvane

// The confirmation of a server reached through a server link: the server's tile and name, then
// either "Join this server?" with Cancel and Join, or the paused-invites notice with Cancel
// alone. Neither button closes it: the state's flag does. Clicks beside the card go on to what
// lies beneath; it takes no keys.
Item {
    id: dialog
    property MainWindow window_interface: null
    readonly property MainWindow w: window_interface
    readonly property bool invites_paused: w ? w.join_server_invites_paused : false
    readonly property real card_width: Math.min(width - 48, 340)
    readonly property real content_width: card_width - 32

    Rectangle {
        objectName: "JoinServerBackdrop"
        anchors.fill: parent
        color: Theme.scrim

        Rectangle {
            id: card
            objectName: "JoinServerCard"
            width: dialog.card_width
            height: column.implicitHeight + 64
            x: (dialog.width - width) / 2
            y: (dialog.height - height) / 2
            color: Theme.dialog
            border.width: 1
            border.color: Theme.border_strong
            radius: UiScale.radius_8

            ColumnLayout {
                id: column
                x: 16
                y: 16
                width: dialog.content_width
                height: card.height - 32
                spacing: 12

                Text {
                    objectName: "JoinServerTitle"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: implicitHeight
                    text: "JOIN SERVER"
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_10
                    font.letterSpacing: 1
                    color: Theme.accent_pale
                    verticalAlignment: Text.AlignTop
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                JoinServerPreview {
                    objectName: "JoinServerPreview"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    Layout.maximumHeight: implicitHeight
                    server_name: dialog.w ? dialog.w.join_server_name : ""
                    initial: dialog.w ? dialog.w.join_server_initial : "#"
                    icon: dialog.w ? dialog.w.join_server_icon : ""
                }
                Loader {
                    objectName: "InvitesPausedText"
                    active: dialog.invites_paused
                    visible: active
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: item ? item.implicitHeight : 0
                    sourceComponent: Text {
                        width: dialog.content_width
                        text: "Invites are currently paused for this server."
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: Theme.font_fixed_12
                        color: Theme.text_muted
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Loader {
                    objectName: "JoinServerQuestion"
                    active: !dialog.invites_paused
                    visible: active
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: item ? item.implicitHeight : 0
                    sourceComponent: Text {
                        text: "Join this server?"
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.font_fixed_13
                        color: Theme.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                // Each button takes its label's width and half of what is left; Cancel alone
                // takes the whole row. Both stand at the row's top.
                Item {
                    id: buttons
                    objectName: "JoinServerButtons"
                    readonly property real spare: dialog.content_width - 8 - cancel.implicitWidth - join_width.implicitWidth
                    Layout.fillWidth: true
                    Layout.preferredHeight: dialog.invites_paused ? 34 : 38
                    Layout.maximumHeight: Layout.preferredHeight
                    FilledButton {
                        id: cancel
                        objectName: "JoinServerCancel"
                        x: 0
                        width: dialog.invites_paused ? buttons.width : implicitWidth + buttons.spare / 2
                        height: 34
                        label: "Cancel"
                        onClicked: if (dialog.w) dialog.w.cancel_join_server()
                    }
                    // The Join label's natural width, measured while the button is absent too.
                    FilledButton {
                        id: join_width
                        visible: false
                        accent: true
                        label: "Join"
                    }
                    Loader {
                        objectName: "JoinServerButton"
                        active: !dialog.invites_paused
                        visible: active
                        x: cancel.width + 8
                        width: buttons.width - x
                        height: 38
                        sourceComponent: FilledButton {
                            accent: true
                            label: "Join"
                            onClicked: if (dialog.w) dialog.w.confirm_join_server()
                        }
                    }
                }
            }
        }
    }
}
