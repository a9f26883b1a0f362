import QtQuick

// One counter of the staff console: a dark card with a coloured bar at its left edge, an upper-case
// caption and the count in large digits. It only shows what it is given.
Rectangle {
    id: card
    property string label: ""
    property int value: 0
    property color accent: Theme.accent

    implicitWidth: Math.max(caption.implicitWidth, number.implicitWidth) + 26
    implicitHeight: 72
    height: 72
    color: Theme.sunken
    border.width: 1
    border.color: Theme.divider
    radius: UiScale.radius_8

    Rectangle {
        objectName: "StatCardAccent"
        x: 0
        y: 10
        width: 3
        height: 52
        radius: 2
        color: card.accent
    }
    Column {
        x: 14
        y: 12
        width: card.width - 26
        spacing: 4
        Text {
            id: caption
            objectName: "StatCardLabel"
            width: parent.width
            text: card.label
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_10
            font.letterSpacing: 0.8
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: number
            objectName: "StatCardValue"
            width: parent.width
            // Plain digits: no grouping, a minus sign for a negative count.
            text: String(card.value)
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_fixed_22
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
