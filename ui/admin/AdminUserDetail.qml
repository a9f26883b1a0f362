import QtQuick

// The admin console's drawer with one account's details: a dimmed backdrop over the console's
// content area and a panel at its right edge, with the ban and mute actions at the panel's foot.
// It shows the published record as it is and keeps nothing; both "Close" and a click on the
// backdrop ask the core to forget the user, and the drawer goes when the next record says so.
// The owner's and one's own account carry no action here either, as in the list.
Item {
    id: view
    // The main window's size, relayed by the console.
    property real window_width: 1180
    property real window_height: 760
    // The admin_user_detail record; the empty record while none can be reached.
    property var detail: ({})
    //! The account is the owner's or the signed-in one's: no staff action is offered.
    property bool rank_locked: false
    signal close()
    signal admin_close_user_detail()
    signal ban_for(string user_id, int hours)
    signal unban(string user_id)
    signal mute_for(string user_id, int hours)
    signal unmute(string user_id)
    signal ban_custom(string user_id)
    signal mute_custom(string user_id)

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

    onClose: view.admin_close_user_detail()

    Rectangle {
        objectName: "AdminDetailBackdrop"
        anchors.fill: parent
        color: Theme.scrim_soft
    }
    MouseArea {
        objectName: "AdminDetailBackdropArea"
        anchors.fill: parent
        onClicked: view.admin_close_user_detail()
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
            id: column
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

        // The actions keep to the panel's foot while the facts leave room, else follow them.
        Column {
            id: actions
            objectName: "AdminDetailActions"
            x: 16
            y: Math.max(column_bottom.y + 10, view.panel_height - 16 - height)
            width: view.row_width
            spacing: 10
            // One slot each for the ban and the mute: the row of timed actions, or the undo.
            Repeater {
                model: view.slots
                delegate: Row {
                    required property var modelData
                    objectName: modelData.object_name
                    visible: !view.rank_locked && !!view.d[modelData.flag] === modelData.when_flag
                    spacing: 6
                    Repeater {
                        model: modelData.buttons
                        delegate: OutlineButton {
                            required property var modelData
                            objectName: modelData.object_name
                            label: modelData.label
                            accessible_name: modelData.speak + " \u2014 @" + view.text_of("username")
                            fill: Theme[modelData.fill]
                            text_color: Theme[modelData.ink]
                            onClicked: view.act(modelData.act, modelData.arg)
                        }
                    }
                }
            }
            Text {
                objectName: "DetailRankLocked"
                visible: view.rank_locked
                text: "rank locked"
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_10
                color: Theme.warning
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
            }
        }
        Item {
            id: column_bottom
            y: column.y + column.height
        }
    }

    // The action slots, top to bottom: each shows its buttons while the record's flag is as given.
    readonly property var slots: [
        {object_name: "DetailBanRow", flag: "banned", when_flag: false, buttons: [
            {object_name: "DetailBan7dButton", label: "Ban 7d", speak: "Ban for 7 days", fill: "warning_fill", ink: "warning", act: "ban", arg: 168},
            {object_name: "DetailBanCustomButton", label: "Ban Nd", speak: "Ban for the custom days", fill: "warning_fill", ink: "warning", act: "ban_custom", arg: 0},
            {object_name: "DetailPermaButton", label: "Perma", speak: "Ban permanently", fill: "danger_fill", ink: "danger", act: "ban", arg: 0}]},
        {object_name: "DetailUnbanSlot", flag: "banned", when_flag: true, buttons: [
            {object_name: "DetailUnbanButton", label: "Unban", speak: "Unban", fill: "accent_tint", ink: "text", act: "unban", arg: 0}]},
        {object_name: "DetailMuteRow", flag: "muted", when_flag: false, buttons: [
            {object_name: "DetailMute24hButton", label: "Mute 24h", speak: "Mute for 24 hours", fill: "warning_fill", ink: "warning", act: "mute", arg: 24},
            {object_name: "DetailMuteCustomButton", label: "Mute Nd", speak: "Mute for the custom days", fill: "warning_fill", ink: "warning", act: "mute_custom", arg: 0}]},
        {object_name: "DetailUnmuteSlot", flag: "muted", when_flag: true, buttons: [
            {object_name: "DetailUnmuteButton", label: "Unmute", speak: "Unmute", fill: "accent_tint", ink: "text", act: "unmute", arg: 0}]},
    ]

    // Acts on the account the drawer shows now.
    function act(what, arg) {
        const id = text_of("user_id");
        switch (what) {
        case "ban": ban_for(id, arg); break;
        case "ban_custom": ban_custom(id); break;
        case "unban": unban(id); break;
        case "mute": mute_for(id, arg); break;
        case "mute_custom": mute_custom(id); break;
        default: unmute(id);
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
