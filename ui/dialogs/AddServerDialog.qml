import QtQuick
import Quorvane

// "ADD SERVER": create a server by name, or join one by an invite code, a pasted invite link or
// a scanned invite QR code. Every text lives in the state, so it survives a closing (the notice
// line goes at the next opening); the dialog itself keeps only hover, press and focus. On opening
// the name field takes the keyboard, so nothing typed reaches the screen under the backdrop.
Rectangle {
    id: dialog
    required property MainWindow window_interface
    //! The home area of the window interface, which holds the dialog's values and actions.
    readonly property HomeArea w: window_interface ? window_interface.home : null
    readonly property string notice: w ? w.server_error : ""

    readonly property real card_width: Math.min(width - 48, 340)
    readonly property real content_width: card_width - 32

    color: Theme.scrim

    MouseArea {
        objectName: "AddServerBackdrop"
        anchors.fill: parent
        onClicked: { if (dialog.w) dialog.w.toggle_add_server(); }
    }

    Rectangle {
        id: card
        objectName: "AddServerCard"
        // The column's own height plus 32, which goes under the title. The card is centred as
        // it is without the notice: a notice adds to its foot, so nothing above it moves under
        // the pointer that pressed the button.
        readonly property real surplus_each: 32
        readonly property real notice_room: notice_slot.active ? notice_slot.height + column.spacing : 0
        x: (dialog.width - dialog.card_width) / 2
        y: (dialog.height - (height - notice_room)) / 2
        width: dialog.card_width
        height: column.height + 32
        color: Theme.dialog
        border.width: 1
        border.color: Theme.border_strong
        radius: UiScale.radius_8

        Column {
            id: column
            x: 16
            y: 16
            width: dialog.content_width
            spacing: 10

            Item {
                width: dialog.content_width
                height: title.implicitHeight + card.surplus_each
                Text {
                    id: title
                    objectName: "AddServerTitle"
                    text: "ADD SERVER"
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_10
                    font.letterSpacing: 1
                    color: Theme.accent_pale
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            CreateServerSection {
                width: dialog.content_width
                name: dialog.w ? dialog.w.add_server_name : ""
                onName_edited: (text) => { if (dialog.w) dialog.w.new_server_name_changed(text); }
                onCreate: { if (dialog.w) dialog.w.create_server(); }
            }
            Rectangle {
                width: dialog.content_width
                height: 1
                color: Theme.border
            }
            FieldCaption {
                objectName: "JoinServerCaption"
                width: dialog.content_width
                text: "JOIN WITH AN INVITE"
                Accessible.role: Accessible.StaticText
                Accessible.name: "Join with an invite"
            }
            DialogField {
                objectName: "InviteCodeField"
                width: dialog.content_width
                text: dialog.w ? dialog.w.add_server_join_code : ""
                placeholder: "Invite code or link"
                input_name: "InviteCodeInput"
                placeholder_name: "InviteCodePlaceholder"
                onEdited: (text) => { if (dialog.w) dialog.w.join_code_changed(text); }
                onAccepted: { if (dialog.w) dialog.w.join_server(); }
            }
            // Each button starts from its label's width; the rest of the row is shared equally.
            Item {
                id: actions
                readonly property real share: (dialog.content_width - 8 - join.label_width - scan.label_width) / 2
                width: dialog.content_width
                height: 34
                FilledButton {
                    id: join
                    objectName: "JoinServerButton"
                    width: label_width + actions.share
                    height: 34
                    label: "Join"
                    onClicked: { if (dialog.w) dialog.w.join_server(); }
                }
                FilledButton {
                    id: scan
                    objectName: "ScanInviteButton"
                    x: join.width + 8
                    width: label_width + actions.share
                    height: 34
                    label: "Scan QR"
                    onClicked: { if (dialog.w) dialog.w.open_scan_invite(); }
                }
            }
            Loader {
                id: notice_slot
                objectName: "AddServerNotice"
                active: dialog.notice !== ""
                visible: active
                width: dialog.content_width
                height: active && item ? item.implicitHeight : 0
                sourceComponent: Item {
                    implicitHeight: notice_text.implicitHeight
                    Text {
                        id: notice_text
                        objectName: "AddServerNoticeText"
                        width: dialog.content_width
                        text: dialog.notice
                        textFormat: Text.PlainText
                        font.family: Theme.font_regular
                        font.pixelSize: Theme.font_fixed_11
                        color: Theme.text_muted
                        wrapMode: Text.WordWrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
            OutlineButton {
                objectName: "CloseAddServerButton"
                label: "Close"
                onClicked: { if (dialog.w) dialog.w.toggle_add_server(); }
            }
        }
    }
}
