import QtQuick

// The question the card asks before it blocks anyone, in place of "Block": "Yes, block" blocks,
// "Cancel" drops the question.
Item {
    id: prompt
    signal confirm()
    signal cancel()

    readonly property real s: UiScale.scale
    readonly property real question_width: Math.min(question.implicitWidth, 380 - 90 - 80 - 16 * s)
    readonly property real group_width: question_width + 90 + 80 + 16 * s

    width: 380
    height: Math.max(question.implicitHeight, 34)

    Text {
        id: question
        objectName: "BlockConfirmQuestion"
        x: (380 - prompt.group_width) / 2
        width: prompt.question_width
        height: prompt.height
        text: "Block this person?"
        textFormat: Text.PlainText
        font.pixelSize: Theme.font_12
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    DangerOutlineButton {
        objectName: "BlockConfirmYes"
        x: question.x + prompt.question_width + 8 * prompt.s
        width: 90
        height: 34
        label: "Yes, block"
        onClicked: prompt.confirm()
    }
    FilledButton {
        objectName: "BlockConfirmCancel"
        x: question.x + prompt.question_width + 8 * prompt.s + 90 + 8 * prompt.s
        width: 80
        height: 34
        label: "Cancel"
        onClicked: prompt.cancel()
    }
}
