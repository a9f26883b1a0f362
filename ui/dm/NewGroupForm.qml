import QtQuick
import QtQuick.Controls

// The form that names a new group and picks its friends. Its texts and picks live in the state:
// the name box edits `group_name` through `group_name_changed`, a box click toggles a friend.
Rectangle {
    id: form
    property real sidebar_width: 320
    property string group_name: ""
    property var group_pick_friends: null
    property string group_create_error: ""
    signal group_name_changed(string text)
    signal toggle_group_member(string user_id)
    signal create_group()

    width: sidebar_width - 24
    height: content.height + 20
    implicitHeight: content.height + 20
    color: Theme.panel
    border.width: 1
    border.color: Theme.border
    radius: UiScale.radius_8

    Column {
        id: content
        x: 10
        y: 10
        width: form.sidebar_width - 44
        spacing: 8

        Item {
            id: name_box
            width: content.width
            height: 38

            SoftShadow {
                anchors.fill: parent
                color: Theme.accent_glow
                radius: UiScale.radius_8
                blur: name_input.activeFocus ? 8 : 0
                Behavior on blur { NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
            }
            Rectangle {
                anchors.fill: parent
                color: Theme.sunken
                border.width: 1
                border.color: name_input.activeFocus ? Theme.accent : Theme.transparent
                radius: UiScale.radius_8
                Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
            }
            TextInput {
                id: name_input
                objectName: "GroupNameInput"
                x: 10
                y: 0
                width: form.sidebar_width - 64
                height: 38
                clip: true
                text: form.group_name
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_14
                color: Theme.text
                selectionColor: Theme.accent
                selectedTextColor: Theme.text_on_accent
                cursorDelegate: Rectangle { width: 1; color: Theme.text; visible: name_input.cursorVisible }
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                activeFocusOnTab: true
                Keys.onPressed: (event) => WindowKeys.take(event, Window.window)
                onTextEdited: form.group_name_changed(text)
                Accessible.role: Accessible.EditableText
                Accessible.name: "Group name"
            }
            Loader {
                objectName: "GroupNamePlaceholder"
                active: name_input.text.length === 0 && !name_input.activeFocus
                visible: active
                x: 10
                y: 0
                height: 38
                sourceComponent: Text {
                    height: 38
                    text: "Group name"
                    textFormat: Text.PlainText
                    font.family: Theme.font_regular
                    font.pixelSize: Theme.font_14
                    color: Theme.text_muted
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        // Built only for the friends in view: a long friend list scrolls inside the form, at
        // most `max_rows` rows high.
        ListView {
            id: friends
            objectName: "GroupFriendList"
            readonly property int max_rows: 8
            readonly property real pitch: 24
            width: content.width
            height: Math.min(contentHeight, max_rows * pitch - spacing)
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: form.group_pick_friends
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: GroupMemberPickRow {
                width: friends.width - 10
                label: model.name
                user_id: model.id
                picked: model.selected
                onToggle: form.toggle_group_member(user_id)
            }
        }

        FilledButton {
            id: create_button
            objectName: "CreateGroupButton"
            width: content.width
            height: 38
            accent: true
            label: "Create group"
            onClicked: form.create_group()
        }

        Loader {
            objectName: "GroupErrorText"
            active: form.group_create_error.length > 0
            visible: active
            width: content.width
            sourceComponent: Text {
                text: form.group_create_error
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_fixed_11
                color: Theme.text_muted
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
