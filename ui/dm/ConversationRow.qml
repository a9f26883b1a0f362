import QtQuick

// One conversation in the Direct list: its title on a 40-pixel strip with the open and unread
// marks and, for the support conversation, a "SUPPORT" tag. A click, Enter or Space opens it.
ButtonBase {
    id: row
    objectName: "ConversationRow"
    property string conversation_id: ""
    property string row_title: ""
    property bool row_selected: false
    property bool row_is_support: false
    property bool row_unread: false

    readonly property bool unread_shown: row_unread && !row_selected

    height: 40
    corner: 0
    label: row_title
    accessible_name: row_unread ? row_title + ", unread" : row_title
    Accessible.checkable: true
    Accessible.checked: row_selected

    Rectangle {
        anchors.fill: parent
        color: row.row_selected ? Theme.selected : row.hovered ? Theme.hover : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    Loader {
        objectName: "SelectionBar"
        active: row.row_selected
        visible: active
        sourceComponent: Rectangle { x: 0; y: 0; width: 3; height: 40; color: Theme.accent }
    }
    Loader {
        objectName: "UnreadBar"
        active: row.unread_shown
        visible: active
        y: 12
        sourceComponent: Rectangle { width: 3; height: 16; color: Theme.accent }
    }

    Text {
        objectName: "ConversationTitle"
        x: 14
        y: 0
        height: 40
        width: Math.max(row.width - 14 - 10 - (tag.active ? tag.width + 8 : 0), 0)
        text: row.row_title
        textFormat: Text.PlainText
        font.family: row.unread_shown ? Theme.font_medium : Theme.font_regular
        font.pixelSize: Theme.font_14
        color: row.row_selected || row.row_unread || row.hovered ? Theme.text : Theme.text_muted
        Behavior on color { ColorAnimation { duration: 120 } }
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    Loader {
        id: tag
        objectName: "SupportTag"
        active: row.row_is_support
        visible: active
        x: row.width - 10 - width
        y: 0
        sourceComponent: Rectangle {
            width: support_label.implicitWidth + 8
            height: 16
            radius: Theme.radius_4
            color: Theme.accent_tint
            Text {
                id: support_label
                text: "SUPPORT"
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_fixed_9
                color: Theme.accent_light
                x: (parent.width - width) / 2
                y: (16 - height) / 2
                Accessible.role: Accessible.StaticText
                Accessible.name: "SUPPORT"
            }
        }
    }
}
