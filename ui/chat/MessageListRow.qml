import QtQuick
import Quorvane

// One row of the conversation's message list: a day separator or call notice, or a message with
// the marks at its left edge, a tint under the pointer and for mentions, and the action bar at
// its top right. Every action is a callback of the conversation area; whether the report menu is
// open comes back in the row's message.
Rectangle {
    id: list_row
    objectName: "MessageListRow"
    property var message: null
    //! The conversation area of the window interface: the quick reactions and every action. Not a
    //! required property: a delegate with one would no longer see its row as `model`.
    property ConversationArea conversation: null
    //! The message list, which keeps `bar_row`: the one row whose action bar is open.
    property Item list: null

    // The rules of the row's parts, each read from the model once per row: the parts bind to
    // these typed values, and one that did not change when the list hands the row another message
    // notifies no part. Each read falls back to an empty row while the model row is going.
    readonly property bool is_system: message ? !!message.is_system : false
    readonly property bool mentions_me: message ? !!message.mentions_me : false
    readonly property bool mentions_everyone: message ? !!message.mentions_everyone : false
    readonly property bool mine: message ? !!message.mine : false
    readonly property bool report_open: message ? !!message.highlighted : false
    readonly property bool can_react: message ? !!message.can_react : false
    readonly property bool can_edit: message ? !!message.can_edit : false
    readonly property bool can_delete: message ? !!message.can_delete : false
    readonly property bool can_purge: message ? !!message.can_purge : false
    readonly property bool can_report: message ? !!message.can_report : false
    readonly property bool has_action: can_delete || can_edit || can_purge || can_react || can_report
    readonly property bool grouped: message ? !!message.grouped : false
    readonly property bool deleted: message ? !!message.deleted : false
    readonly property bool author_is_bot: message ? !!message.author_is_bot : false
    readonly property bool has_attachment: message ? !!message.has_attachment : false
    readonly property bool voice_note: message ? !!message.voice_note : false
    readonly property bool image_loading: message ? !!message.image_loading : false
    // The texts, each read from the model once per row and held as the script string that read
    // made: a part's rule, its text and its accessible name all read that one value. Every text
    // read or written through a typed property is converted again, and each conversion is one
    // more string for the script engine's collector, whose pauses a scrolled list feels.
    readonly property var body: message ? message.body || "" : ""
    readonly property var ping: message ? message.ping || "" : ""
    readonly property var reply_line: message ? message.reply_line || "" : ""
    readonly property var time: message ? message.time || "" : ""
    readonly property var attachment_image: message ? message.attachment_image || "" : ""
    readonly property bool has_body: body.length > 0
    readonly property bool has_ping: ping.length > 0
    readonly property bool has_reply: reply_line.length > 0
    readonly property bool has_image_source: attachment_image.length > 0
    readonly property var reactions: message ? message.reactions : null
    readonly property int reaction_count: reactions ? reactions.length : 0

    // A hidden part keeps what it showed last: the author's fields change only with a message
    // whose row shows the author, the reactions only with a message that has some. A part shown
    // again for the same author or the same reactions then paints and lays out nothing. Each of
    // these reads the model itself, so it never meets a rule of the message before.
    readonly property var kept_fields: ({})
    readonly property var author_name: {
        if (message && !message.grouped && !message.is_system) kept_fields.author_name = message.author_name;
        return kept_fields.author_name || "";
    }
    readonly property var author_initial: {
        if (message && !message.grouped && !message.is_system) kept_fields.author_initial = message.author_initial;
        return kept_fields.author_initial || "";
    }
    readonly property var avatar: {
        if (message && !message.grouped && !message.is_system) kept_fields.avatar = message.avatar;
        return kept_fields.avatar || "";
    }
    readonly property var avatar_color: {
        if (message && !message.grouped && !message.is_system) kept_fields.avatar_color = message.avatar_color;
        return kept_fields.avatar_color || Theme.author_fallback;
    }
    // Set only by a message with reactions: a row handed a message without any keeps its chips
    // as they were, with nothing to work out again.
    property var kept_reactions: null
    onReactionsChanged: if (reactions && reactions.length > 0) kept_reactions = reactions
    readonly property var quick_reactions: conversation ? conversation.quick_reactions : null

    // The bar stays open while the pointer is on the row or the bar: every arrival counts an
    // opening, every departure a closing, and the bar goes `close_delay` ms after the last one
    // unless the pointer is back. One row of the list has its bar at a time: a row that opens
    // takes the list's `bar_row`, and the row it takes it from closes at once.
    property int open_requests: 0
    property int close_requests: 0
    property bool menu_open: false
    readonly property int close_delay: 140
    readonly property bool bar_hovered: action_bar.item ? action_bar.item.hovered : false
    readonly property bool highlighted: row_area.containsMouse || menu_open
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

    onReply_clicked: (id, author, text) => { if (conversation) conversation.message_action3(id, author, text); }
    onCopy_clicked: (text) => { if (conversation) conversation.copy_text(text); }
    onEdit_clicked: (id, text, encrypted) => { if (conversation) conversation.message_menu_action(id, text, encrypted); }
    onDelete_clicked: (id) => { if (conversation) conversation.delete_message(id); }
    onDelete_forever_clicked: (id) => { if (conversation) conversation.purge_message(id); }
    onReaction_clicked: (id, emoji) => { if (conversation) conversation.toggle_reaction(id, emoji); }
    onReport_clicked: (id) => { if (conversation) conversation.main_view_input1_changed(id); }
    onReport_reason_clicked: (id, text, reason) => { if (conversation) conversation.report_message(id, text, reason); }
    onReport_cancel_clicked: (id) => { if (conversation) conversation.main_view_action1(id); }
    onImage_clicked: (url) => { if (conversation) conversation.main_view_input4_changed(url); }
    onVoice_note_clicked: (url) => { if (conversation) conversation.main_view_input6_changed(url); }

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
    // A row kept for reuse starts again idle, as a new one would.
    ListView.onPooled: {
        close_timer.stop();
        menu_open = false;
    }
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
    color: mentions_me ? (highlighted ? Theme.mention_fill_highlighted : Theme.mention_fill)
         : mentions_everyone ? (highlighted ? Theme.everyone_fill_highlighted : Theme.everyone_fill)
         : (highlighted ? Theme.row_highlight : Theme.transparent)
    Behavior on color { ColorAnimation { duration: 120 } }
    border.width: 1
    border.color: Theme.transparent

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
        row: list_row
        width: list_row.width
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
            can_edit: list_row.can_edit
            can_delete: list_row.can_delete
            can_purge: list_row.can_purge
            can_report: list_row.can_report
            onPointer_changed: (on) => list_row.report_hover(on)
            // The message as it is at the moment of a click; nothing when the row is going.
            onReaction_clicked: (emoji) => { if (list_row.message) list_row.reaction_clicked(list_row.message.id, emoji); }
            onReply_clicked: {
                const m = list_row.message;
                if (m) list_row.reply_clicked(m.id, m.author_name, m.body);
            }
            onCopy_clicked: { if (list_row.message) list_row.copy_clicked(list_row.message.body); }
            onEdit_clicked: {
                const m = list_row.message;
                if (m) list_row.edit_clicked(m.id, m.body, m.encrypted);
            }
            onDelete_clicked: { if (list_row.message) list_row.delete_clicked(list_row.message.id); }
            onDelete_forever_clicked: { if (list_row.message) list_row.delete_forever_clicked(list_row.message.id); }
            onReport_clicked: { if (list_row.message) list_row.report_clicked(list_row.message.id); }
            onReport_reason_clicked: (reason) => {
                const m = list_row.message;
                if (m) list_row.report_reason_clicked(m.id, m.body, reason);
            }
            onReport_cancel_clicked: { if (list_row.message) list_row.report_cancel_clicked(list_row.message.id); }
        }
    }
}
