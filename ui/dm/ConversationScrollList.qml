import QtQuick
import QtQuick.Controls

// The Direct section's body: the new-group toggle, the form while it is open, the empty text or
// the "DIRECT MESSAGES" caption, and the conversations in a list that builds only rows in view.
Item {
    id: panel
    property real sidebar_width: 320
    property var conversations: null
    property bool group_create_open: false
    property string group_name: ""
    property var group_pick_friends: null
    property string group_create_error: ""
    signal open_conversation(string conversation_id)
    signal toggle_group_create()
    signal group_name_changed(string text)
    signal toggle_group_member(string user_id)
    signal create_group()

    readonly property int row_count: conversations ? list.count : 0

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 140 } }

    Column {
        id: column
        x: 0
        y: 12
        width: panel.width
        spacing: 8

        ButtonBase {
            id: toggle
            objectName: "NewGroupToggle"
            x: 12
            height: 26
            width: toggle_label.implicitWidth + 16
            label: toggle_label.text
            accessible_name: panel.group_create_open ? "Cancel the new group" : "New group"
            onClicked: panel.toggle_group_create()

            Rectangle {
                anchors.fill: parent
                color: Theme.panel
                border.width: 1
                border.color: toggle.hovered ? Theme.border_strong : Theme.border
                radius: Theme.radius_4
                Behavior on border.color { ColorAnimation { duration: 120 } }
            }
            Text {
                id: toggle_label
                objectName: "NewGroupToggleLabel"
                x: 8
                y: (26 - height) / 2
                text: panel.group_create_open ? "Cancel" : "+ New group"
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_fixed_11
                color: Theme.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
            Rectangle {
                anchors.fill: parent
                radius: Theme.radius_4
                color: toggle.pressed ? Theme.press_veil : toggle.hovered ? Theme.hover_veil : Theme.transparent
                Behavior on color { ColorAnimation { duration: 120 } }
            }
        }

        Loader {
            objectName: "NewGroupForm"
            active: panel.group_create_open
            visible: active
            x: 12
            width: panel.sidebar_width - 24
            sourceComponent: NewGroupForm {
                sidebar_width: panel.sidebar_width
                group_name: panel.group_name
                group_pick_friends: panel.group_pick_friends
                group_create_error: panel.group_create_error
                onGroup_name_changed: (text) => panel.group_name_changed(text)
                onToggle_group_member: (id) => panel.toggle_group_member(id)
                onCreate_group: panel.create_group()
            }
        }

        Loader {
            objectName: "NoChatsText"
            active: panel.row_count === 0
            visible: active
            x: 12
            width: panel.sidebar_width - 24
            sourceComponent: EmptyStateText {
                text: "No chats yet. Message a friend to start."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Loader {
            objectName: "DirectMessagesHeader"
            active: panel.row_count > 0
            visible: active
            x: 12
            width: panel.sidebar_width - 24
            sourceComponent: Text {
                text: "DIRECT MESSAGES"
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_10
                font.letterSpacing: 1
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    ListView {
        id: list
        objectName: "ConversationList"
        x: 12
        y: column.y + column.height + 8
        width: panel.sidebar_width - 24
        // The list takes what the column leaves, at least 50, above the 12-pixel bottom padding.
        height: Math.max(panel.height - y - 12, 50)
        clip: true
        model: panel.conversations
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: ConversationRow {
            width: list.width
            conversation_id: model.id
            row_title: model.title
            row_selected: model.selected
            row_is_support: model.is_support
            row_unread: model.unread
            onClicked: panel.open_conversation(conversation_id)
        }
    }
}
