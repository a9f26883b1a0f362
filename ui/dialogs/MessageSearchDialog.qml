import QtQuick
import Quorvane

// "Search messages & jump": a field whose every edit goes to the state, which searches, and one
// row per hit that jumps to the hit's channel or conversation. The dialog keeps nothing of its
// own; the window creates it afresh at each opening. It handles neither Escape nor Ctrl+K: the
// window's key handler does, while it holds the focus.
Rectangle {
    id: dialog
    //! The search area of the window interface: the query, the hits and the dialog's actions.
    required property SearchArea area
    readonly property SearchArea w: area
    readonly property var results: w ? w.message_search_results : null

    readonly property real card_width: Math.min(width - 48, 560)
    readonly property real card_height: Math.min(0.7 * height, 420)
    readonly property real content_width: card_width - 32

    color: Theme.scrim

    ModelCount { id: result_count; model: dialog.results }

    MouseArea {
        objectName: "MessageSearchBackdrop"
        anchors.fill: parent
        onClicked: { if (dialog.w) dialog.w.close_message_search(); }
    }

    Rectangle {
        id: card
        objectName: "MessageSearchCard"
        x: (dialog.width - dialog.card_width) / 2
        y: 0.12 * dialog.height
        width: dialog.card_width
        height: dialog.card_height
        color: Theme.dialog
        border.width: 1
        border.color: Theme.border_strong

        // The results take what is left after the fixed rows, up to their own height (no limit
        // while "No results yet." shows); what they leave goes in equal parts under the title
        // and the hint, whose texts stay at the top of their bands.
        readonly property real fixed_height: 32 + 3 * 10 + title.implicitHeight + hint.implicitHeight + 38
        readonly property real room: Math.max(0, height - fixed_height)
        readonly property real results_limit: result_count.count === 0 ? Infinity
                                                                       : result_count.count * 44 - 4
        readonly property real results_height: Math.min(room, results_limit)
        readonly property real band_extra: (room - results_height) / 2

        Text {
            id: title
            objectName: "MessageSearchTitle"
            x: 16
            y: 16
            width: dialog.content_width
            text: "Search messages & jump"
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_fixed_14
            color: Theme.text
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: hint
            objectName: "MessageSearchHint"
            x: 16
            y: title.y + title.implicitHeight + card.band_extra + 10
            width: dialog.content_width
            text: "Type at least 2 characters. Encrypted history is skipped."
            textFormat: Text.PlainText
            font.family: Theme.font_regular
            font.pixelSize: Theme.font_fixed_11
            color: Theme.text_muted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        DialogField {
            id: field
            objectName: "MessageSearchField"
            x: 16
            y: hint.y + hint.implicitHeight + card.band_extra + 10
            width: dialog.content_width
            text: dialog.w ? dialog.w.message_search_query : ""
            placeholder: "Search…"
            input_name: "MessageSearchInput"
            placeholder_name: "MessageSearchPlaceholder"
            onEdited: (text) => { if (dialog.w) dialog.w.message_search_changed(text); }
            onAccepted: { if (dialog.w && result_count.count > 0) dialog.w.jump_to_search_result(0); }
        }
        Loader {
            objectName: "NoSearchResultsText"
            active: result_count.count === 0
            visible: active
            x: 16
            y: results_area.y
            width: dialog.content_width
            sourceComponent: Text {
                width: dialog.content_width
                text: "No results yet."
                textFormat: Text.PlainText
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_fixed_12
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        // Rows are built only for the hits in view: a search may find thousands.
        ListView {
            id: results_area
            objectName: "MessageSearchResults"
            x: 16
            y: field.y + 38 + 10
            width: dialog.content_width
            height: card.results_height
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.results
            delegate: Rectangle {
                id: row
                objectName: "MessageSearchResultRow"
                required property int index
                required property string text
                width: dialog.content_width
                height: 40
                color: row_area.containsMouse ? Theme.hover : Theme.hover_clear
                Behavior on color { ColorAnimation { duration: 120 } }
                MouseArea {
                    id: row_area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: { if (dialog.w) dialog.w.jump_to_search_result(row.index); }
                }
                Text {
                    objectName: "MessageSearchResultText"
                    x: 8
                    y: 0
                    width: dialog.content_width - 16
                    height: 40
                    text: row.text
                    textFormat: Text.PlainText
                    font.family: Theme.font_regular
                    font.pixelSize: Theme.font_fixed_12
                    color: Theme.text
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    // The field takes the focus at once, so the hint in it does not show after an opening.
    Component.onCompleted: field.input.forceActiveFocus()
}
