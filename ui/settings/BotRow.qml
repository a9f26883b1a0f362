import QtQuick

// One own bot: its name with the BOT tag and its handle, and its two actions. Neither asks
// for confirmation; the row goes when the reloaded list no longer has it.
Rectangle {
    id: row
    property string name: ""
    property string handle: ""
    signal new_token_clicked()
    signal delete_clicked()

    implicitHeight: column.implicitHeight + 20
    height: implicitHeight
    radius: UiScale.radius_8
    color: Theme.sunken
    border.width: 1
    border.color: Theme.border

    Column {
        id: column
        x: 10
        y: 10
        width: Math.max(0, row.width - 20)
        spacing: 6
        Row {
            width: column.width
            height: Math.max(14, title.implicitHeight, handle_text.implicitHeight)
            spacing: 6
            Text {
                id: title
                objectName: "BotName"
                width: Math.max(0, column.width - badge.width - handle_text.implicitWidth - 12)
                height: parent.height
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_fixed_13
                color: Theme.text
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            BotBadge { id: badge }
            Text {
                id: handle_text
                objectName: "BotHandle"
                height: parent.height
                text: "@" + row.handle
                textFormat: Text.PlainText
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_fixed_11
                color: Theme.text_muted
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Row {
            width: column.width
            spacing: 6
            FilledButton {
                objectName: "NewTokenButton"
                width: (column.width - 6) / 2
                height: 34
                label: "New token"
                accessible_name: "New token for " + row.name
                onClicked: row.new_token_clicked()
            }
            DangerOutlineButton {
                objectName: "DeleteBotButton"
                width: (column.width - 6) / 2
                height: 34
                label: "Delete"
                accessible_name: "Delete " + row.name
                onClicked: row.delete_clicked()
            }
        }
    }
}
