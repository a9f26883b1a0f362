import QtQuick

// One reported message of the staff console's queue: the reason as an amber pill with the age
// beside it, who reported whom, the conversation, the message itself and the three ways to settle
// the report. Every text is the backend's and is shown as plain text. A click hands the current
// report's id to the console; the card changes only when the reloaded queue arrives.
Rectangle {
    id: card
    property string report_id: ""
    property string reason: ""
    property string age: ""
    property string reporter: ""
    property string author: ""
    property string conversation: ""
    property string message: ""
    signal resolve(string report_id, string action)

    height: column.implicitHeight + 16
    color: Theme.sunken
    border.width: 1
    border.color: Theme.border
    radius: Theme.radius_4

    Column {
        id: column
        x: 10
        y: 8
        width: card.width - 20
        spacing: 4

        Item {
            width: parent.width
            height: Math.max(18, age_text.implicitHeight)
            Rectangle {
                objectName: "ReportReasonBadge"
                width: reason_text.implicitWidth + 10
                height: 18
                radius: Theme.radius_4
                color: Theme.warning_fill
                Text {
                    id: reason_text
                    objectName: "ReportReason"
                    anchors.centerIn: parent
                    text: card.reason
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_fixed_10
                    color: Theme.warning
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Text {
                id: age_text
                objectName: "ReportAge"
                x: reason_text.implicitWidth + 18
                width: parent.width - x
                height: parent.height
                text: card.age
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_fixed_10
                color: Theme.text_muted
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Text {
            objectName: "ReportParties"
            width: parent.width
            text: card.reporter + " \u2192 " + card.author
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.font_fixed_11
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "ReportConversation"
            width: parent.width
            text: card.conversation
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_fixed_10
            color: Theme.accent_pale
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "ReportBody"
            width: parent.width
            text: card.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.font_fixed_13
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            objectName: "ReportActions"
            spacing: 6
            height: 26
            OutlineButton {
                objectName: "ReportDeleteButton"
                label: "Delete msg"
                fill: Theme.danger_fill
                text_color: Theme.danger
                onClicked: card.resolve(card.report_id, "delete_message")
            }
            OutlineButton {
                objectName: "ReportBanButton"
                label: "Ban author"
                fill: Theme.danger_fill
                text_color: Theme.danger
                onClicked: card.resolve(card.report_id, "ban_author")
            }
            OutlineButton {
                objectName: "ReportDismissButton"
                label: "Dismiss"
                onClicked: card.resolve(card.report_id, "dismiss")
            }
        }
    }
}
