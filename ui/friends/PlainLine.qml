import QtQuick

// One line of a card that shows someone else's words: never markup, never wrapped. What does not
// fit is cut at the card's edge.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.NoWrap
    elide: Text.ElideNone
    color: Theme.text
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
