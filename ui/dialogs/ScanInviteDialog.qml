import QtQuick
import Quorvane

// "SCAN INVITE", over the add-server dialog: the camera preview with its hint while the scanner
// runs, or the scanner's failure text with a pointer back to the code field. Only "Cancel" takes
// a click; a click anywhere else reaches the backdrop and closes the dialog the same way. It has
// no key handling and moves no focus, so a field beneath keeps typing.
Rectangle {
    id: dialog
    required property MainWindow window_interface
    //! The home area of the window interface, which holds the dialog's values and actions.
    readonly property HomeArea w: window_interface ? window_interface.home : null
    readonly property string error: w ? w.scan_invite_status : ""
    readonly property bool failed: error !== ""

    readonly property real card_width: Math.min(width - 48, 360)
    readonly property real content_width: card_width - 32

    color: Theme.scrim_camera

    MouseArea {
        objectName: "ScanInviteBackdrop"
        anchors.fill: parent
        onClicked: { if (dialog.w) dialog.w.close_scan_invite(); }
    }

    Rectangle {
        id: card
        objectName: "ScanInviteCard"
        x: (dialog.width - dialog.card_width) / 2
        y: (dialog.height - height) / 2
        width: dialog.card_width
        // The column's preferred height with its padding, and 16 more above and below it.
        height: column.height + 32 + 32
        color: Theme.dialog
        border.width: 1
        border.color: Theme.border_strong
        radius: UiScale.radius_8

        Column {
            id: column
            x: 16
            y: 32
            width: dialog.content_width
            spacing: 10

            Text {
                objectName: "ScanInviteTitle"
                width: dialog.content_width
                text: "SCAN INVITE"
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_10
                font.letterSpacing: 1
                color: Theme.accent_pale
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Loader {
                objectName: "ScanInviteCamera"
                active: !dialog.failed
                visible: active
                sourceComponent: ScanInviteCamera { frame: dialog.w ? dialog.w.scan_invite_preview : "" }
            }
            Loader {
                objectName: "ScanInviteHint"
                active: !dialog.failed
                visible: active
                width: dialog.content_width
                sourceComponent: Text {
                    width: dialog.content_width
                    text: "Point the camera at the invite QR code."
                    textFormat: Text.PlainText
                    font.family: Theme.font_regular
                    font.pixelSize: Theme.font_fixed_12
                    color: Theme.text_muted
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Loader {
                objectName: "ScanInviteError"
                active: dialog.failed
                visible: active
                width: dialog.content_width
                sourceComponent: Text {
                    width: dialog.content_width
                    text: dialog.error
                    textFormat: Text.PlainText
                    font.family: Theme.font_regular
                    font.pixelSize: Theme.font_fixed_12
                    color: Theme.error
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Loader {
                objectName: "ScanInviteFallbackHint"
                active: dialog.failed
                visible: active
                width: dialog.content_width
                sourceComponent: Text {
                    width: dialog.content_width
                    text: "Enter the invite code above instead."
                    textFormat: Text.PlainText
                    font.family: Theme.font_regular
                    font.pixelSize: Theme.font_fixed_12
                    color: Theme.text_muted
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            OutlineButton {
                objectName: "CancelScanButton"
                label: "Cancel"
                onClicked: { if (dialog.w) dialog.w.close_scan_invite(); }
            }
        }
    }
}
