import QtQuick

// The signed-in user at the foot of the sidebar: avatar with presence dot, name with role badge,
// status line, and the microphone, headphones and settings buttons.
Rectangle {
    id: panel
    property real sidebar_width: 320
    property string own_display_name: ""
    property string own_initial: ""
    property color own_color: Theme.accent
    property string own_avatar: ""
    property string home_presence_label: "Online"
    property string home_presence_status: "online"
    property string own_badge: ""
    property color own_badge_color: Theme.transparent
    property color own_badge_text_color: Theme.transparent
    property bool mic_muted: false
    property bool deafened: false
    signal mic_button_clicked()
    signal deafen_button_clicked()
    signal settings_button_clicked()

    readonly property bool mic_red: mic_muted || deafened
    readonly property bool headphones_red: deafened
    // The name and the status take all the room between the avatar and the buttons.
    readonly property real name_column_width: Math.max(sidebar_width - 52 - buttons.width - 6 - 6, 48)

    height: 56
    color: Theme.sunken

    Rectangle { x: 0; y: 0; width: panel.width; height: 1; color: Theme.divider }

    Item {
        id: avatar_box
        x: 10
        y: 0
        width: 34
        height: 34
        Avatar {
            x: 1
            y: 1
            size: 32
            color: panel.own_color
            initial: panel.own_initial
            image: panel.own_avatar
        }
        Rectangle {
            x: 20
            y: 20
            width: 14
            height: 14
            radius: 7
            color: Theme.sunken
            Rectangle {
                objectName: "PresenceDot"
                x: 3
                y: 3
                width: 8
                height: 8
                radius: 4
                color: ({ "online": Theme.presence_online, "idle": Theme.presence_idle, "dnd": Theme.presence_dnd })[panel.home_presence_status] || Theme.presence_offline
            }
        }
    }

    Column {
        id: name_column
        objectName: "NameColumn"
        x: 10 + 34 + 8
        width: panel.name_column_width
        height: 56
        spacing: 1
        topPadding: (56 - name_row.height - status.height - 1) / 2

        Item {
            id: name_row
            width: name_column.width
            height: Math.max(name.implicitHeight, 14)
            // The whole name comes first: the role badge shows only in the room it leaves.
            readonly property bool badge_fits: badge.active && badge.item
                                               && name.implicitWidth + 6 + badge.item.width <= name_row.width
            Text {
                id: name
                objectName: "OwnName"
                width: Math.min(implicitWidth, name_row.width)
                height: name_row.height
                text: panel.own_display_name
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_fixed_13
                color: Theme.text
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Loader {
                id: badge
                objectName: "OwnRoleBadge"
                active: panel.own_badge.length > 0
                visible: name_row.badge_fits
                x: name.width + 6
                y: (name_row.height - 14) / 2
                sourceComponent: OwnRoleBadge {
                    text: panel.own_badge
                    fill: panel.own_badge_color
                    text_color: panel.own_badge_text_color
                }
            }
        }
        Text {
            id: status
            objectName: "PresenceText"
            width: name_column.width
            text: panel.home_presence_label
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_10
            color: Theme.text_muted
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Row {
        id: buttons
        x: panel.width - 6 - width
        y: 0
        spacing: 4
        IconButton {
            objectName: "MicButton"
            accessible_name: "Microphone"
            size: 32
            corner: 0
            alert: panel.mic_red
            strikeable: true
            icon: Component { MicIcon {} }
            onClicked: panel.mic_button_clicked()
        }
        IconButton {
            objectName: "HeadphonesButton"
            accessible_name: "Headphones"
            size: 32
            corner: 0
            alert: panel.headphones_red
            strikeable: true
            icon: Component { HeadphonesIcon {} }
            onClicked: panel.deafen_button_clicked()
        }
        IconButton {
            objectName: "SettingsButton"
            accessible_name: "User settings"
            size: 32
            corner: 0
            icon: Component { GearIcon {} }
            onClicked: panel.settings_button_clicked()
        }
    }
}
