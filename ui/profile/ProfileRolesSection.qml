import QtQuick

// The profiled user's roles in the server the profile was opened from: "Owner" for the server's
// owner, else one chip per role, else "No role".
Column {
    id: section
    property string caption: ""
    property bool is_owner: false
    property var roles: null

    readonly property int role_count: counter.count
    spacing: 6

    ModelCount { id: counter; model: section.roles }

    ProfileSectionCaption {
        objectName: "ProfileRolesCaption"
        width: section.width
        text: section.caption
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Loader {
        objectName: "ProfileOwnerBadge"
        active: section.is_owner
        visible: active
        sourceComponent: Badge {
            text: "Owner"
            color: Theme.warning
            text_color: Theme.text_on_light
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Loader {
        objectName: "ProfileRoleChipRow"
        active: !section.is_owner && section.role_count > 0
        visible: active
        width: section.width
        height: 16
        sourceComponent: Row {
            spacing: 4
            // The row appears inside the model's own row-insert signal (its first role); a
            // repeater given the model during that signal would add that row twice.
            Component.onCompleted: Qt.callLater(() => { chips.model = Qt.binding(() => section.roles); })
            Repeater {
                id: chips
                delegate: Badge {
                    objectName: "ProfileRoleChip"
                    readonly property color fill: model.color
                    text: model.name
                    color: fill
                    // A light role colour takes the dark label, a dark one the white.
                    text_color: 0.114 * fill.b * 255 + (0.587 * fill.g * 255 + 0.299 * fill.r * 255) > 150
                                ? Theme.text_on_light : Theme.text_on_accent
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
    Loader {
        objectName: "ProfileNoRoleText"
        active: !section.is_owner && section.role_count === 0
        visible: active
        width: section.width
        sourceComponent: Text {
            text: "No role"
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_12
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
