import QtQuick

// The bordered box of the card's information, each section only while it has something to show:
// status, activity, about, the roles in the current server and the servers in common.
Rectangle {
    id: box
    property string status_message: ""
    property string activity: ""
    property string activity_icon: ""
    property string bio: ""
    property bool has_server_role: false
    property string server_role_title: ""
    property bool member_is_owner: false
    property var member_roles: null
    property string mutual_servers_line: ""

    readonly property real s: UiScale.scale
    readonly property real inner_width: 380 - 32 * s

    width: 380
    height: sections.height + 32 * s
    color: Theme.sunken
    border.width: 1
    border.color: Theme.divider

    Column {
        id: sections
        x: 16 * box.s
        y: 16 * box.s
        width: box.inner_width
        spacing: 12 * box.s

        Loader {
            objectName: "ProfileStatusSection"
            active: box.status_message !== ""
            visible: active
            width: box.inner_width
            sourceComponent: ProfileTextSection {
                width: box.inner_width
                caption: "STATUS"
                body: box.status_message
                body_size: Theme.font_14
            }
        }

        Loader {
            objectName: "ProfileActivitySection"
            active: box.activity !== ""
            visible: active
            width: box.inner_width
            sourceComponent: Column {
                width: box.inner_width
                spacing: 4 * box.s
                ProfileSectionCaption {
                    width: box.inner_width
                    text: "ACTIVITY"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item {
                    width: box.inner_width
                    height: Math.max(28, activity_label.implicitHeight)
                    Rectangle {
                        objectName: "ProfileActivityTile"
                        width: 28
                        height: 28
                        radius: Theme.radius_4
                        color: Theme.tile
                        border.width: 1
                        border.color: Theme.divider
                        Text {
                            objectName: "ProfileActivityGlyph"
                            anchors.fill: parent
                            text: box.activity_icon !== "" ? box.activity_icon : "\uD83D\uDCBB"
                            textFormat: Text.PlainText
                            font.pixelSize: box.activity_icon !== "" ? Theme.font_fixed_14 : Theme.font_fixed_12
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    Text {
                        id: activity_label
                        objectName: "ProfileActivityLabel"
                        x: 28 + 8 * box.s
                        width: Math.max(box.inner_width - x, 0)
                        height: parent.height
                        text: box.activity
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.font_medium
                        font.pixelSize: Theme.font_14
                        color: Theme.text
                        verticalAlignment: Text.AlignVCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }

        Loader {
            objectName: "ProfileAboutSection"
            active: box.bio !== ""
            visible: active
            width: box.inner_width
            sourceComponent: ProfileTextSection {
                width: box.inner_width
                caption: "ABOUT ME"
                body: box.bio
            }
        }

        Loader {
            objectName: "ProfileRolesSection"
            active: box.has_server_role
            visible: active
            width: box.inner_width
            sourceComponent: ProfileRolesSection {
                width: box.inner_width
                caption: box.server_role_title
                is_owner: box.member_is_owner
                roles: box.member_roles
            }
        }

        Loader {
            objectName: "ProfileMutualServersSection"
            active: box.mutual_servers_line !== ""
            visible: active
            width: box.inner_width
            sourceComponent: ProfileTextSection {
                width: box.inner_width
                caption: "MUTUAL SERVERS"
                body: box.mutual_servers_line
                body_color: Theme.text_muted
            }
        }
    }
}
