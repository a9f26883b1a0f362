import QtQuick

// One account in the staff console's user list: the name with its handle and role badge, the
// status line, and the strip of staff actions. The owner's row and one's own row carry no action,
// only "rank locked". The row itself opens the account's detail; its buttons act on the account
// whose record the row holds when clicked. Nothing here changes until the core publishes again.
ButtonBase {
    id: row
    property string user_id: ""
    property string display_name: ""
    property string username: ""
    property string badge: ""
    property color badge_color: Theme.transparent
    property color badge_text_color: Theme.transparent
    property string status: ""
    property bool banned: false
    property bool muted: false
    property bool rank_locked: false
    //! The account's rank ("user", "moderator", "admin"): its staff rank's button looks chosen and
    //! is checked.
    property string role: ""
    //! The signed-in account may change ranks.
    property bool can_set_rank: false

    signal set_role(string user_id, string role)
    signal ban_for(string user_id, int hours)
    signal unban(string user_id)
    signal mute_for(string user_id, int hours)
    signal unmute(string user_id)
    signal ban_custom(string user_id)
    signal mute_custom(string user_id)


    accessible_name: "Open " + display_name + " (@" + username + ")"
    height: column.implicitHeight + 14

    Rectangle {
        objectName: "AdminUserRowBody"
        anchors.fill: parent
        z: -1
        color: Theme.sunken
        border.width: 1
        border.color: Theme.border
        radius: Theme.radius_4
    }

    Column {
        id: column
        x: 10
        y: 7
        width: row.width - 20
        spacing: 6

        Item {
            width: parent.width
            height: badge_box.visible ? 18 : name_text.implicitHeight
            Text {
                id: name_text
                objectName: "AdminUserName"
                width: parent.width - (badge_box.visible ? badge_box.width + 8 : 0)
                height: parent.height
                text: row.display_name + " (@" + row.username + ")"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_fixed_13
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Rectangle {
                id: badge_box
                objectName: "AdminUserBadge"
                visible: row.badge.length > 0
                x: parent.width - width
                width: badge_label.implicitWidth + 10
                height: 18
                radius: Theme.radius_4
                color: row.badge_color
                Text {
                    id: badge_label
                    anchors.centerIn: parent
                    text: row.badge
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_fixed_9
                    color: row.badge_text_color
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        Text {
            objectName: "AdminUserStatus"
            width: parent.width
            text: row.status
            textFormat: Text.PlainText
            clip: true
            font.pixelSize: Theme.font_fixed_11
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        // The strip wraps onto another line where the panel is too narrow for every button, so
        // none of them is cut off.
        Flow {
            objectName: "AdminUserActions"
            width: parent.width
            spacing: 6
            Repeater {
                model: row.actions
                delegate: OutlineButton {
                    required property var modelData
                    objectName: modelData.object_name
                    visible: row.shows(modelData.when)
                    label: modelData.label
                    accessible_name: modelData.speak + " \u2014 @" + row.username
                    // A rank button looks chosen only for the staff rank the account holds, and
                    // assistive technology hears that one as checked, not the colour alone.
                    readonly property bool chosen: modelData.act === "role" && modelData.arg !== "user" && modelData.arg === row.role
                    fill: chosen ? Theme.accent_tint : Theme[modelData.fill]
                    Accessible.checkable: modelData.act === "role"
                    Accessible.checked: chosen
                    text_color: Theme[modelData.ink]
                    onClicked: row.act(modelData.act, modelData.arg)
                }
            }
            Text {
                objectName: "RankLockedCaption"
                visible: row.rank_locked
                text: "rank locked"
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Theme.font_10
                color: Theme.warning
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
            }
        }
    }

    // The strip, in order: what each button says, when it is there, its look and what it asks.
    readonly property var actions: [
        {object_name: "RankUserButton", label: "User", speak: "Make user", when: "rank", fill: "control", ink: "text", act: "role", arg: "user"},
        {object_name: "RankModButton", label: "Mod", speak: "Make moderator", when: "rank", fill: "control", ink: "text", act: "role", arg: "moderator"},
        {object_name: "RankAdminButton", label: "Admin", speak: "Make admin", when: "rank", fill: "control", ink: "text", act: "role", arg: "admin"},
        {object_name: "Ban1hButton", label: "1h", speak: "Ban for 1 hour", when: "unbanned", fill: "warning_fill", ink: "warning", act: "ban", arg: 1},
        {object_name: "Ban24hButton", label: "24h", speak: "Ban for 24 hours", when: "unbanned", fill: "warning_fill", ink: "warning", act: "ban", arg: 24},
        {object_name: "Ban7dButton", label: "7d", speak: "Ban for 7 days", when: "unbanned", fill: "warning_fill", ink: "warning", act: "ban", arg: 168},
        {object_name: "BanCustomDaysButton", label: "Ban Nd", speak: "Ban for the custom days", when: "unbanned", fill: "warning_fill", ink: "warning", act: "ban_custom", arg: 0},
        {object_name: "PermaBanButton", label: "Perma", speak: "Ban permanently", when: "unbanned", fill: "danger_fill", ink: "danger", act: "ban", arg: 0},
        {object_name: "UnbanButton", label: "Unban", speak: "Unban", when: "banned", fill: "accent_tint", ink: "text", act: "unban", arg: 0},
        {object_name: "AdminMute1hButton", label: "Mute 1h", speak: "Mute for 1 hour", when: "unmuted", fill: "warning_fill", ink: "warning", act: "mute", arg: 1},
        {object_name: "AdminMute24hButton", label: "Mute 24h", speak: "Mute for 24 hours", when: "unmuted", fill: "warning_fill", ink: "warning", act: "mute", arg: 24},
        {object_name: "AdminMute7dButton", label: "Mute 7d", speak: "Mute for 7 days", when: "unmuted", fill: "warning_fill", ink: "warning", act: "mute", arg: 168},
        {object_name: "AdminMuteCustomButton", label: "Mute Nd", speak: "Mute for the custom days", when: "unmuted", fill: "warning_fill", ink: "warning", act: "mute_custom", arg: 0},
        {object_name: "AdminUnmuteButton", label: "Unmute", speak: "Unmute", when: "muted", fill: "accent_tint", ink: "text", act: "unmute", arg: 0},
    ]

    function shows(when) {
        if (rank_locked) return false;
        switch (when) {
        case "rank": return can_set_rank;
        case "unbanned": return !banned;
        case "banned": return banned;
        case "unmuted": return !muted;
        default: return muted;
        }
    }
    // Reads the record the row holds now, not the one it held when the button was made.
    function act(what, arg) {
        switch (what) {
        case "role": set_role(user_id, arg); break;
        case "ban": ban_for(user_id, arg); break;
        case "ban_custom": ban_custom(user_id); break;
        case "unban": unban(user_id); break;
        case "mute": mute_for(user_id, arg); break;
        case "mute_custom": mute_custom(user_id); break;
        default: unmute(user_id);
        }
    }
}
