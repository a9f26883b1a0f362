import QtQuick

// One conversation in the Direct list: its title on a 40-pixel strip with the open and unread
// marks and, for the support conversation, a "SUPPORT" tag. A click opens it.
Rectangle {
    id: row
    objectName: "ConversationRow"
    property string conversation_id: ""
    property string row_title: ""
    property bool row_selected: false
    property bool row_is_support: false
    property bool row_unread: false
    signal clicked()

    readonly property bool hovered: area.containsMouse
    readonly property bool unread_shown: row_unread && !row_selected

    height: 40
    color: row_selected ? "#3D3452" : hovered ? "#332B44" : "transparent"
    Behavior on color { ColorAnimation { duration: 120 } }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }

    Loader {
        objectName: "SelectionBar"
        active: row.row_selected
        visible: active
        sourceComponent: Rectangle { x: 0; y: 0; width: 3; height: 40; color: "#8B5CF6" }
    }
    Loader {
        objectName: "UnreadBar"
        active: row.unread_shown
        visible: active
        y: 12
        sourceComponent: Rectangle { width: 3; height: 16; color: "#8B5CF6" }
    }

    Text {
        objectName: "ConversationTitle"
        x: 14
        y: 0
        height: 40
        width: Math.max(row.width - 14 - 10 - (tag.active ? tag.width + 8 : 0), 0)
        text: row.row_title
        textFormat: Text.PlainText
        font.family: row.unread_shown ? "Roboto Medium" : "Roboto"
        font.pixelSize: 14 * UiScale.scale
        color: row.row_selected || row.row_unread || row.hovered ? "#E3DEEE" : "#9C94AD"
        Behavior on color { ColorAnimation { duration: 120 } }
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: row.row_title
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
            radius: 4 * UiScale.scale
            color: "#2E8B5CF6"
            Text {
                id: support_label
                text: "SUPPORT"
                textFormat: Text.PlainText
                font.family: "Roboto Medium"
                font.pixelSize: 9
                color: "#A78BFA"
                x: (parent.width - width) / 2
                y: (16 - height) / 2
                Accessible.role: Accessible.StaticText
                Accessible.name: "SUPPORT"
            }
        }
    }
}
