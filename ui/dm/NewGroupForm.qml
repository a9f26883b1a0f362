import QtQuick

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
    color: "#1C1726"
    border.width: 1
    border.color: "#383045"
    radius: 8 * UiScale.scale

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
                color: "#3D8B5CF6"
                radius: 8 * UiScale.scale
                blur: name_input.activeFocus ? 8 : 0
                Behavior on blur { NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
            }
            Rectangle {
                anchors.fill: parent
                color: "#141019"
                border.width: 1
                border.color: name_input.activeFocus ? "#8B5CF6" : "transparent"
                radius: 8 * UiScale.scale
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
                font.family: "Roboto"
                font.pixelSize: 14 * UiScale.scale
                color: "#E3DEEE"
                selectionColor: "#8B5CF6"
                selectedTextColor: "#FFFFFF"
                cursorDelegate: Rectangle { width: 1; color: "#E3DEEE"; visible: name_input.cursorVisible }
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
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
                    font.family: "Roboto"
                    font.pixelSize: 14 * UiScale.scale
                    color: "#9C94AD"
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Repeater {
            model: form.group_pick_friends
            delegate: GroupMemberPickRow {
                width: content.width
                label: model.name
                user_id: model.id
                picked: model.selected
                onToggle: form.toggle_group_member(user_id)
            }
        }

        Rectangle {
            id: create_button
            objectName: "CreateGroupButton"
            width: content.width
            height: 38
            radius: 8 * UiScale.scale
            color: create_area.pressed ? "#6939D1" : create_area.containsMouse ? "#8B5CF6" : "#7C4DE8"
            Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
            MouseArea {
                id: create_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: form.create_group()
            }
            Text {
                x: (create_button.width - width) / 2
                y: (38 - height) / 2
                text: "Create group"
                textFormat: Text.PlainText
                font.family: "Roboto Medium"
                font.pixelSize: 14 * UiScale.scale
                font.weight: 600
                color: "#FFFFFF"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Loader {
            objectName: "GroupErrorText"
            active: form.group_create_error.length > 0
            visible: active
            width: content.width
            sourceComponent: Text {
                text: form.group_create_error
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: "#9C94AD"
                clip: true
                wrapMode: Text.NoWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
