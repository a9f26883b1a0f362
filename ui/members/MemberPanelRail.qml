import QtQuick

// The collapsed member column: 28 px wide, the "›" button that opens it and the member count.
Rectangle {
    id: rail
    property int member_list_total_count: 0
    signal toggle_requested()

    width: 28
    color: Theme.panel
    border.width: 1
    border.color: Theme.border

    ButtonBase {
        id: open_button
        objectName: "MemberRailOpenButton"
        x: 0
        y: 12
        width: 28
        height: 24
        corner: Theme.radius_4
        accessible_name: "Show members"
        onClicked: rail.toggle_requested()

        Rectangle {
            anchors.fill: parent
            radius: open_button.corner
            color: open_button.hovered ? Theme.hover : Theme.hover_clear
            Behavior on color { ColorAnimation { duration: 120 } }
        }
        Text {
            width: implicitWidth
            height: implicitHeight
            x: (28 - width) / 2
            y: (24 - height) / 2
            text: "\u203A"
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_fixed_14
            color: open_button.hovered ? Theme.accent : Theme.text_muted
            horizontalAlignment: Text.AlignHCenter
            Accessible.ignored: true
        }
    }

    Text {
        objectName: "MemberRailCount"
        x: 0
        width: 28
        height: implicitHeight
        y: rail.height - 12 - height
        text: String(rail.member_list_total_count)
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        color: Theme.text_muted
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
