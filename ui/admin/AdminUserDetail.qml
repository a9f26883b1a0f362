import QtQuick

// The admin console's drawer with one account's details: a dimmed backdrop over the console's
// content area and a panel at its right edge. It shows the published record as it is and keeps
// nothing; both "Close" and a click on the backdrop ask the core to forget the user, and the
// drawer goes when the next record says so.
Item {
    id: view
    // The main window's size, relayed by the console.
    property real window_width: 1180
    property real window_height: 760
    // The admin_user_detail record; the empty record while none can be reached.
    property var detail: ({})
    signal close()
    signal admin_action4()

    readonly property var d: detail || ({})
    function text_of(key) { return d[key] === undefined ? "" : String(d[key]); }
    function or_dash(key) { const t = text_of(key); return t.length === 0 ? "\u2014" : t; }

    // The console's content area, the panel in it and the column in the panel.
    readonly property real area_width: Math.min(window_width - 40, 1120)
    readonly property real area_height: Math.min(window_height - 40, 760)
    readonly property real panel_width: Math.min(area_width - 32, 360)
    readonly property real panel_height: area_height - 32
    readonly property real panel_x: area_width - panel_width - 16
    readonly property real row_width: panel_width - 32
    readonly property real corner: 8 * UiScale.scale

    width: area_width
    height: area_height

    onClose: view.admin_action4()

    Rectangle {
        objectName: "AdminDetailBackdrop"
        anchors.fill: parent
        color: Theme.scrim_soft
    }
    MouseArea {
        objectName: "AdminDetailBackdropArea"
        anchors.fill: parent
        onClicked: view.admin_action4()
        Accessible.ignored: true
    }

    SoftShadow {
        x: view.panel_x
        y: 16
        width: view.panel_width
        height: view.panel_height
        color: Theme.scrim
        blur: 24
        radius: view.corner
    }

    Rectangle {
        id: panel
        objectName: "AdminDetailPanel"
        x: view.panel_x
        y: 16
        width: view.panel_width
        height: view.panel_height
        radius: view.corner
        color: Theme.dialog
        border.width: 1
        border.color: Theme.border_strong

        // Takes every click on the panel, so that none reaches the backdrop.
        MouseArea {
            anchors.fill: parent
            Accessible.ignored: true
        }

        Column {
            objectName: "AdminDetailColumn"
            x: 16
            y: 16
            width: view.row_width
            spacing: 10

            Item {
                objectName: "AdminDetailHeader"
                width: view.row_width
                height: Math.max(title.implicitHeight, 26)
                Text {
                    id: title
                    objectName: "AdminDetailTitle"
                    width: view.row_width - close_button.width
                    height: parent.height
                    text: "User detail"
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_fixed_15
                    color: Theme.text_bright
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                OutlineButton {
                    id: close_button
                    objectName: "AdminDetailCloseButton"
                    x: view.row_width - width
                    label: "Close"
                    onClicked: view.close()
                }
            }
            DetailText {
                objectName: "AdminDetailName"
                text: view.text_of("display_name")
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_fixed_18
            }
            DetailText {
                objectName: "AdminDetailHandle"
                text: "@" + view.text_of("username") + " \u00B7 " + view.text_of("role")
                font.pixelSize: Theme.font_fixed_12
                color: Theme.text_muted
            }
            Rectangle {
                objectName: "AdminDetailDivider"
                width: view.row_width
                height: 1
                color: Theme.divider
            }
            DetailCaption { text: "Status" }
            DetailText {
                objectName: "AdminDetailStatus"
                text: (view.d.online ? "Online" : "Offline") + " \u00B7 " + view.text_of("ban_text") + " \u00B7 "
                      + view.text_of("mute_text")
                wrapMode: Text.WordWrap
            }
            DetailCaption { text: "Friends" }
            DetailText {
                objectName: "AdminDetailFriends"
                text: String(Math.trunc(Number(view.d.friend_count) || 0))
            }
            DetailCaption { text: "Servers" }
            DetailText {
                objectName: "AdminDetailServers"
                text: view.or_dash("servers")
                wrapMode: Text.WordWrap
            }
            DetailCaption { text: "Bio" }
            DetailText {
                objectName: "AdminDetailBio"
                text: view.or_dash("bio")
                wrapMode: Text.WordWrap
            }
            DetailCaption { text: "Status message" }
            DetailText {
                objectName: "AdminDetailStatusMessage"
                text: view.or_dash("status_message")
                wrapMode: Text.WordWrap
            }
            DetailCaption { text: "Created" }
            DetailText {
                objectName: "AdminDetailCreated"
                text: view.text_of("created_at")
            }
            DetailCaption { text: "Last seen" }
            DetailText {
                objectName: "AdminDetailLastSeen"
                text: view.text_of("last_seen")
            }
        }
    }

    // A value of the record, as wide as the column: one line unless it wraps, never cut.
    component DetailText: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_fixed_13
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component DetailCaption: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_fixed_10
        font.letterSpacing: 0.8
        color: Theme.text_muted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
