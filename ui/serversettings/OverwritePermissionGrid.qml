import QtQuick
import QtQuick.Layouts
import Quorvane

// The role overwrites of one channel: a pill per role (" *" marks one with an overwrite) and a
// row per permission whose strip of three segments sets Inherit, Allow or Deny for the chosen
// role, each segment its own state. A permission the backend keeps no bit for is shown without
// its strip, with the reason.
ColumnLayout {
    id: grid
    required property ServerSettingsArea settings
    readonly property var states: [
        {label: "\u2014", name: "Inherit"},
        {label: "\u2713", name: "Allow"},
        {label: "\u2715", name: "Deny"}
    ]

    ModelCount {
        id: role_count
        model: grid.settings.server_settings_overwrite_roles
    }

    spacing: 10

    Text {
        objectName: "OverwriteHeader"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        text: "Overwrites for #" + grid.settings.overwrites_channel_name + " \u2014 pick a role, then set Inherit / Allow / Deny."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_fixed_12
        color: Theme.text_muted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    FieldCaption {
        objectName: "OverwriteRoleCaption"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        text: "Role"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Flickable {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.preferredHeight: pills.implicitHeight
        contentWidth: pills.implicitWidth
        contentHeight: pills.implicitHeight
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: pills
            spacing: 6
            Repeater {
                model: grid.settings.server_settings_overwrite_roles
                delegate: ButtonBase {
                    id: pill
                    required property string id
                    required property string name
                    required property bool has_overwrite
                    required property bool selected
                    objectName: "OverwriteRolePill_" + name
                    label: name + (has_overwrite ? " *" : "")
                    accessible_name: "Overwrites of role " + label
                    corner: height / 2
                    width: pill_text.implicitWidth + 24
                    height: 28
                    onClicked: grid.settings.select_overwrite_role(id)
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: pill.selected ? Theme.accent : pill.hovered ? Theme.hover : Theme.chip
                        Behavior on color { ColorAnimation { duration: 120 } }
                    }
                    Text {
                        id: pill_text
                        anchors.centerIn: parent
                        text: pill.label
                        textFormat: Text.PlainText
                        font.family: Theme.font_medium
                        font.pixelSize: Theme.font_fixed_12
                        color: Theme.text_on_accent
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
    HintText {
        objectName: "NoRolesText"
        Layout.leftMargin: 12
        visible: role_count.count === 0
        text: "No roles loaded."
    }
    FieldCaption {
        objectName: "OverwritePermissionsCaption"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        text: "Permissions (click \u2014 to inherit, \u2713 to allow, \u2715 to deny)"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Repeater {
        model: grid.settings.overwrite_grid
        delegate: RowLayout {
            id: permission
            required property string name
            required property int bit
            required property int state
            required property bool locked
            objectName: "OverwriteRow_" + name
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: permission.name
                textFormat: Text.PlainText
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_fixed_13
                color: permission.locked ? Theme.text_muted : Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "OverwriteLockedReason"
                visible: permission.locked
                text: "Not stored by the server"
                textFormat: Text.PlainText
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_fixed_11
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            // One strip of three segments; each sets the state it shows.
            Rectangle {
                id: strip
                objectName: "OverwriteStrip"
                visible: !permission.locked
                implicitWidth: 96
                implicitHeight: 26
                radius: UiScale.radius_8
                color: Theme.sunken
                border.width: 1
                border.color: Theme.border
                Row {
                    anchors.fill: parent
                    anchors.margins: 2
                    Repeater {
                        model: 3
                        delegate: ButtonBase {
                            id: segment
                            required property int index
                            readonly property bool lit: permission.state === index
                            objectName: "OverwriteSegment_" + grid.states[index].name
                            enabled: !permission.locked
                            label: permission.name + ": " + grid.states[index].name
                            width: (strip.width - 4) / 3
                            height: strip.height - 4
                            corner: Theme.radius_4
                            Accessible.checkable: true
                            Accessible.checked: lit
                            onClicked: grid.settings.set_overwrite_state(permission.bit, index)
                            Rectangle {
                                anchors.fill: parent
                                radius: Theme.radius_4
                                color: !segment.lit ? (segment.hovered ? Theme.hover : Theme.transparent)
                                     : segment.index === 1 ? Theme.success : segment.index === 2 ? Theme.alert : Theme.chip
                                Behavior on color { ColorAnimation { duration: 120 } }
                            }
                            Text {
                                anchors.centerIn: parent
                                text: grid.states[segment.index].label
                                textFormat: Text.PlainText
                                font.family: Theme.font_medium
                                font.pixelSize: Theme.font_fixed_12
                                color: segment.lit ? Theme.text_on_accent : Theme.text_muted
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }
    }
    Item { Layout.preferredHeight: 2 }
}
