import QtQuick
import Quorvane

// One row of the conversation's message list: a day separator or call notice, or a message with
// the marks at its left edge, a tint under the pointer and for mentions, and the action bar at
// its top right. Every action is a callback of the conversation area; whether the report menu is
// open comes back in the row's message.
Rectangle {
    id: list_row
    objectName: "MessageListRow"
    // The message's roles (MessageItem), one property each, set by the list for the message it
    // hands the row: a part binds to these typed values, and one that did not change when the
    // list hands the row another message notifies no part. The texts stay script strings, so a
    // part's rule, its text and its accessible name read the one value the list set. The id comes
    // with the row's model (`id` cannot name a property).
    required property var model
    readonly property string message_id: model ? model.id : ""
    required property bool is_system
    required property bool mentions_me
    required property bool mentions_everyone
    required property bool mine
    required property bool highlighted
    required property bool can_react
    required property bool can_edit
    required property bool can_delete
    required property bool can_purge
    required property bool can_report
    required property bool grouped
    required property bool deleted
    required property bool author_is_bot
    required property bool has_attachment
    required property bool voice_note
    required property bool image_loading
    required property bool unsealed
    required property var outbox_id
    required property var outbox_mark
    required property bool outbox_refused
    required property bool encrypted
    required property var body
    required property var ping
    required property var reply_line
    required property var time
    required property var attachment_image
    required property var attachment_url
    required property var reactions
    required property var author_name
    required property var author_initial
    required property var avatar
    required property var avatar_color
    //! The conversation area of the window interface: the quick reactions and every action.
    required property ConversationArea conversation
    //! The message list, which keeps `bar_row`: the one row whose action bar is open.
    property Item list: null

    // Whether the report menu is open comes back in the message's `highlighted`.
    readonly property bool report_open: highlighted
    readonly property bool has_action: can_delete || can_edit || can_purge || can_react || can_report
    readonly property bool has_body: body.length > 0
    readonly property bool has_ping: ping.length > 0
    readonly property bool has_reply: reply_line.length > 0
    readonly property bool has_image_source: attachment_image.length > 0
    readonly property int reaction_count: reactions ? reactions.length : 0

    // A hidden part keeps what it showed last: the author's fields change only with a message
    // whose row shows the author, the reactions only with a message that has some. A part shown
    // again for the same author or the same reactions then paints and lays out nothing.
    readonly property var kept_fields: ({})
    readonly property var shown_author_name: {
        if (!grouped && !is_system) kept_fields.author_name = author_name;
        return kept_fields.author_name || "";
    }
    readonly property var shown_author_initial: {
        if (!grouped && !is_system) kept_fields.author_initial = author_initial;
        return kept_fields.author_initial || "";
    }
    readonly property var shown_avatar: {
        if (!grouped && !is_system) kept_fields.avatar = avatar;
        return kept_fields.avatar || "";
    }
    readonly property var shown_avatar_color: {
        if (!grouped && !is_system) kept_fields.avatar_color = avatar_color;
        return kept_fields.avatar_color || Theme.author_fallback;
    }
    // Set only by a message with reactions: a row handed a message without any keeps its chips
    // as they were, with nothing to work out again.
    property var kept_reactions: null
    onReactionsChanged: if (reactions && reactions.length > 0) kept_reactions = reactions
    readonly property var quick_reactions: conversation.quick_reactions

    // The bar stays open while the pointer is on the row or the bar: every arrival counts an
    // opening, every departure a closing, and the bar goes `close_delay` ms after the last one
    // unless the pointer is back. One row of the list has its bar at a time: a row that opens
    // takes the list's `bar_row`, and the row it takes it from closes at once.
    property int open_requests: 0
    property int close_requests: 0
    property bool menu_open: false
    readonly property int close_delay: 140
    readonly property bool bar_hovered: action_bar.item ? action_bar.item.hovered : false
    //! A departure's closing is pending: the bar goes when it ends unless the pointer is back.
    readonly property bool closing: close_timer.running
    //! Under the pointer, or its action bar open.
    readonly property bool lit: row_area.containsMouse || menu_open
    readonly property bool holds_bar: !list || list.bar_row === list_row
    readonly property bool show_menu: report_open || (menu_open && has_action && holds_bar)

    signal reply_clicked(string message_id, string author_name, string text)
    signal copy_clicked(string text)
    signal edit_clicked(string message_id, string text, bool encrypted)
    signal delete_clicked(string message_id)
    signal delete_forever_clicked(string message_id)
    signal reaction_clicked(string message_id, string emoji)
    signal report_clicked(string message_id)
    signal report_reason_clicked(string message_id, string text, string reason)
    signal report_cancel_clicked(string message_id)
    signal image_clicked(string url)
    signal voice_note_clicked(string url)

    onReply_clicked: (id, author, text) => conversation.reply_to_message(id, author, text)
    onCopy_clicked: (text) => conversation.copy_text(text)
    onEdit_clicked: (id, text, encrypted) => conversation.start_editing_message(id, text, encrypted)
    onDelete_clicked: (id) => conversation.delete_message(id)
    onDelete_forever_clicked: (id) => conversation.purge_message(id)
    onReaction_clicked: (id, emoji) => conversation.toggle_reaction(id, emoji)
    onReport_clicked: (id) => conversation.open_report_menu(id)
    onReport_reason_clicked: (id, text, reason) => conversation.report_message(id, text, reason)
    onReport_cancel_clicked: (id) => conversation.close_report_menu(id)
    onImage_clicked: (url) => conversation.open_image_preview(url)
    onVoice_note_clicked: (url) => conversation.play_cached_sound(url)

    //! The pointer arrived on (true) or left (false) the bar or one of its entries.
    function report_hover(hovered) {
        if (hovered) open_requests = Math.min(open_requests + 1, 2147483647);
        else close_requests = Math.min(close_requests + 1, 2147483647);
    }
    onOpen_requestsChanged: {
        close_timer.stop();
        menu_open = true;
        if (list) list.bar_row = list_row;
    }
    onMenu_openChanged: if (!menu_open && list && list.bar_row === list_row) list.bar_row = null
    // start() leaves a running timer alone: a second departure does not put the closing off.
    onClose_requestsChanged: close_timer.start()
    // A row kept for reuse starts again idle, as a new one would. While pooled it is hidden: the
    // list only culls it, and a screen reader would still find the message it held last (of the
    // conversation shown before, after a move to another).
    property bool pooled: false
    visible: !pooled
    ListView.onPooled: {
        close_timer.stop();
        menu_open = false;
        pooled = true;
    }
    // A reused row has the height of the message it is handed before the list places it (its
    // column would lay out only at the next frame): rows put above the one the user reads then
    // move nothing once they are drawn.
    ListView.onReused: {
        pooled = false;
        settle();
    }
    function settle() { if (!is_system) message_row.settle(); }
    onHolds_barChanged: if (!holds_bar) {
        close_timer.stop();
        menu_open = false;
    }
    Timer {
        id: close_timer
        interval: list_row.close_delay
        repeat: false
        onTriggered: if (!row_area.containsMouse && !list_row.bar_hovered) list_row.menu_open = false
    }

    // The report menu stays open without the pointer: it stands in a band of its own under the
    // message rather than over its text, so the message reported can still be read.
    readonly property real report_band: report_open && !is_system ? 34 : 0
    height: is_system ? separator.height : message_row.height + report_band
    // The row is filled with the colour behind it (the list's `row_ground`) rather than left
    // transparent, and tinted by a part of its own: the same picture, but the software renderer
    // then takes the row's band as covered and stops weighing and painting what lies under it,
    // a tenth of a scroll frame.
    color: list && list.row_ground !== undefined ? list.row_ground : Theme.transparent
    // The action bar reaches over the row below, which is drawn after this one: the row that
    // shows it goes over its neighbours.
    z: show_menu ? 2 : 1

    Rectangle {
        id: tint
        objectName: "MessageRowTint"
        anchors.fill: parent
        color: list_row.mentions_me ? (list_row.lit ? Theme.mention_fill_highlighted : Theme.mention_fill)
             : list_row.mentions_everyone ? (list_row.lit ? Theme.everyone_fill_highlighted : Theme.everyone_fill)
             : (list_row.lit ? Theme.row_highlight : Theme.transparent)
        Behavior on color { ColorAnimation { duration: 120 } }
        border.width: 1
        border.color: Theme.transparent
    }

    MouseArea {
        id: row_area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        Accessible.ignored: true
        onContainsMouseChanged: {
            if (!containsMouse) list_row.report_hover(false);
            else if (list_row.has_action || list_row.report_open) list_row.report_hover(true);
        }
    }

    // The parts are kept once made (KeptSlot): a reused row puts them in and takes them out.
    KeptSlot {
        objectName: "MentionBar"
        part_shown: list_row.mentions_me && !list_row.is_system
        sourceComponent: Rectangle { width: 2; height: list_row.height; color: Theme.warning }
    }
    KeptSlot {
        objectName: "OwnMessageBar"
        part_shown: list_row.mine && !list_row.mentions_me && !list_row.is_system
        sourceComponent: Rectangle { width: 2; height: list_row.height; color: Theme.accent_strong }
    }
    KeptSlot {
        id: separator
        objectName: "DaySeparator"
        part_shown: list_row.is_system
        width: list_row.width
        // Hidden, the separator holds no text: a message row's body does not lay it out.
        sourceComponent: DaySeparator {
            width: list_row.width
            text: list_row.is_system ? list_row.body : ""
            deleted: list_row.is_system && list_row.deleted
        }
    }
    // Every row but a day separator's is a message: the message part is made with the row and
    // taken out of the window on a separator's row.
    MessageRow {
        id: message_row
        objectName: "MessageRow"
        parent: list_row.is_system ? null : list_row
        width: list_row.width
        is_system: list_row.is_system
        is_grouped: list_row.grouped
        lit: list_row.lit
        has_attachment_part: list_row.has_attachment
        is_voice_note: list_row.voice_note
        author_name: list_row.shown_author_name
        author_initial: list_row.shown_author_initial
        avatar: list_row.shown_avatar
        avatar_color: list_row.shown_avatar_color
        time: list_row.time
        mine: list_row.mine
        author_is_bot: list_row.author_is_bot
        ping: list_row.ping
        reply_line: list_row.reply_line
        body: list_row.body
        deleted: list_row.deleted
        attachment_image: list_row.attachment_image
        image_loading: list_row.image_loading
        unsealed: list_row.unsealed
        outbox_mark: list_row.outbox_mark
        outbox_refused: list_row.outbox_refused
        onOutbox_retry_clicked: list_row.conversation.retry_outbox_copy(list_row.outbox_id)
        onOutbox_remove_clicked: list_row.conversation.remove_outbox_copy(list_row.outbox_id)
        reaction_count: list_row.reaction_count
        reactions: list_row.kept_reactions
        onVoice_note_clicked: list_row.voice_note_clicked(list_row.attachment_url)
        onImage_clicked: list_row.image_clicked(list_row.attachment_url)
        onReaction_clicked: (emoji) => list_row.reaction_clicked(list_row.message_id, emoji)
    }
    SlotLoader {
        id: action_bar
        objectName: "MessageActionBar"
        active: list_row.show_menu
        x: list_row.width - width - 16
        y: list_row.report_band > 0 ? message_row.height : 4
        sourceComponent: MessageActionBar {
            quick_reactions: list_row.quick_reactions
            report_open: list_row.report_open
            is_system: list_row.is_system
            can_react: list_row.can_react
            can_reply: !list_row.conversation.chat_is_direct
            can_edit: list_row.can_edit
            can_delete: list_row.can_delete
            can_purge: list_row.can_purge
            can_report: list_row.can_report
            onPointer_changed: (on) => list_row.report_hover(on)
            // The message as it is at the moment of a click.
            onReaction_clicked: (emoji) => list_row.reaction_clicked(list_row.message_id, emoji)
            onReply_clicked: list_row.reply_clicked(list_row.message_id, list_row.author_name, list_row.body)
            onCopy_clicked: list_row.copy_clicked(list_row.body)
            onEdit_clicked: list_row.edit_clicked(list_row.message_id, list_row.body, list_row.encrypted)
            onDelete_clicked: list_row.delete_clicked(list_row.message_id)
            onDelete_forever_clicked: list_row.delete_forever_clicked(list_row.message_id)
            onReport_clicked: list_row.report_clicked(list_row.message_id)
            onReport_reason_clicked: (reason) => list_row.report_reason_clicked(list_row.message_id, list_row.body, reason)
            onReport_cancel_clicked: list_row.report_cancel_clicked(list_row.message_id)
        }
    }
}
