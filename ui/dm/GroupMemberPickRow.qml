import QtQuick

// One friend in the new-group form: a square box that fills while the friend is picked, and the
// name. Only the box answers a click; the pick itself changes in the state, never here.
Item {
    id: row
    objectName: "GroupMemberPickRow"
    property string label: ""
    property string user_id: ""
    property bool picked: false
    signal toggle()

    height: Math.max(16, name.implicitHeight)
    implicitHeight: Math.max(16, name.implicitHeight)

    ButtonBase {
        id: box
        objectName: "PickBox"
        x: 0
        y: 0
        width: 16
        height: 16
        label: row.label
        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: row.picked
        onClicked: row.toggle()
        Rectangle {
            anchors.fill: parent
            border.width: 1
            radius: Theme.radius_4
            color: row.picked ? Theme.accent : Theme.transparent
            border.color: box.hovered ? Theme.accent : Theme.border_strong
        }
    }

    Text {
        id: name
        x: 22
        y: 0
        width: Math.max(row.width - 22, 0)
        height: row.height
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_12
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
