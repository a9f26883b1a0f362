import QtQuick
import Quorvane

// The comparison behind "Verify": the safety code large enough to read aloud, the question
// whether the peer sees the same one, and the two answers. Only "They match" marks the peer
// verified; the state closes the panel.
Rectangle {
    id: panel
    //! The conversation area of the window interface.
    required property ConversationArea conversation
    readonly property string code: conversation.chat_safety_number
    readonly property string question: conversation.chat_verify_question

    implicitHeight: column.implicitHeight + 32
    color: Theme.dialog
    border.width: 1
    border.color: Theme.border_strong
    radius: UiScale.radius_8

    Column {
        id: column
        x: 16
        y: 16
        width: panel.width - 32
        spacing: 12

        Text {
            objectName: "CompareCodeCaption"
            width: column.width
            text: "SAFETY CODE"
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_10
            font.letterSpacing: 1
            color: Theme.accent_pale
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "CompareCodeText"
            width: column.width
            text: panel.code
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_code
            color: Theme.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            Accessible.role: Accessible.StaticText
            Accessible.name: "Safety code " + text
        }
        Text {
            objectName: "CompareCodeQuestion"
            width: column.width
            text: panel.question
            textFormat: Text.PlainText
            font.family: Theme.font_regular
            font.pixelSize: Theme.font_14
            color: Theme.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            id: answers
            width: column.width
            height: 38
            readonly property real half: (width - 10) / 2
            FilledButton {
                objectName: "CodesDifferButton"
                x: 0
                width: answers.half
                height: answers.height
                label: "They don't match"
                onClicked: panel.conversation.verify_codes_differ()
            }
            FilledButton {
                objectName: "CodesMatchButton"
                x: answers.half + 10
                width: answers.half
                height: answers.height
                accent: true
                label: "They match"
                onClicked: panel.conversation.verify_codes_match()
            }
        }
    }
}
