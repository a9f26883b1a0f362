import QtQuick

// One member: avatar with presence dot, the name in the colour of the member's first role, the
// bot tag, the role badge and the role chips. Offline members are dimmed; a click, Return or
// Space opens the member's profile.
ButtonBase {
    id: member_row
    // The member's roles (MemberItem), one property each; its id comes with the row's model.
    required property var model
    required property int index
    required property string name
    required property string initial
    required property string avatar
    required property color color
    required property string badge
    required property color badge_color
    required property color badge_text_color
    required property bool is_bot
    required property bool online
    required property var roles
    property real member_panel_width: 220
    signal member_clicked(string user_id)

    readonly property string user_id: model ? model.id : ""
    readonly property bool has_badge: badge !== "" && badge !== "*bot"
    //! The first role's colour names the member, unless that colour is fully transparent.
    readonly property color name_color: roles.length > 0 && roles[0].color.a !== 0 ? roles[0].color : Theme.text

    readonly property real s: UiScale.scale
    readonly property real text_column_x: 12 * s + 32 + 8 * s
    readonly property real text_column_width: Math.max(member_panel_width - text_column_x - 8 * s, 0)
    readonly property real text_column_height: name_line.height + (role_line.active ? 2 + 16 : 0)

    width: member_panel_width
    height: Math.max(32, text_column_height) + 16 * s
    corner: Theme.radius_4
    accessible_name: {
        const parts = [name];
        if (is_bot) parts.push("BOT");
        if (has_badge) parts.push(badge);
        for (const role of roles) parts.push(role.name);
        return parts.join(", ");
    }
    onClicked: member_clicked(user_id)

    Rectangle {
        objectName: "MemberRowBackground"
        anchors.fill: parent
        radius: member_row.corner
        color: member_row.hovered ? Theme.hover : Theme.hover_clear
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    Item {
        id: content
        objectName: "MemberRowContent"
        anchors.fill: parent
        opacity: member_row.online ? 1.0 : member_row.hovered ? 0.9 : 0.45
        Behavior on opacity { NumberAnimation { duration: 120 } }

        Avatar {
            objectName: "MemberAvatar"
            x: 12 * member_row.s
            y: 4 * member_row.s
            size: 32
            color: member_row.color
            initial: member_row.initial
            image: member_row.avatar
            online: member_row.online
            show_status: true
        }

        Item {
            id: text_column
            x: member_row.text_column_x
            y: 4 * member_row.s
            width: member_row.text_column_width
            height: member_row.height - 8 * member_row.s

            Item {
                id: name_line
                y: (text_column.height - member_row.text_column_height) / 2
                width: text_column.width
                height: Math.max(name_text.implicitHeight, bot_tag.active || badge_loader.active ? 14 : 0)
                // The tags keep their widths; the name takes what is left and is elided.
                readonly property real tags_width: (bot_tag.active ? bot_tag.tag_width + 6 : 0)
                                                   + (badge_loader.active ? badge_loader.tag_width + 6 : 0)

                Text {
                    id: name_text
                    objectName: "MemberName"
                    x: 0
                    width: Math.min(implicitWidth, Math.max(name_line.width - name_line.tags_width, 0))
                    height: name_line.height
                    text: member_row.name
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_12
                    color: member_row.online ? member_row.name_color : Theme.text_muted
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                    maximumLineCount: 1
                    Accessible.ignored: true
                }

                Loader {
                    id: bot_tag
                    objectName: "MemberRowBotTag"
                    readonly property real tag_width: item ? item.width : 0
                    active: member_row.is_bot
                    visible: active
                    x: name_text.width + 6
                    y: 0
                    sourceComponent: BotBadge {}
                }

                Loader {
                    id: badge_loader
                    objectName: "MemberRoleBadge"
                    readonly property real tag_width: item ? item.width : 0
                    active: member_row.has_badge
                    visible: active
                    x: name_text.width + 6 + (bot_tag.active ? bot_tag.tag_width + 6 : 0)
                    y: 0
                    sourceComponent: MemberRoleBadge {
                        badge: member_row.badge
                        badge_color: member_row.badge_color
                        badge_text_color: member_row.badge_text_color
                    }
                }
            }

            Loader {
                id: role_line
                objectName: "MemberRoleLine"
                active: member_row.roles.length > 0
                visible: active
                x: 0
                y: name_line.y + name_line.height + 2
                width: text_column.width
                height: 16
                clip: true
                sourceComponent: MemberRoleLine { roles: member_row.roles }
            }
        }
    }
}
