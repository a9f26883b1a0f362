import QtQuick
import QtQuick.Controls
import Quorvane

// The conversation's message list, with its loading and empty states and the code-compare panel
// over the newest messages. The list keeps the newest row in view while the user has not
// scrolled away from the end.
Rectangle {
    id: list_area
    objectName: "MessageListArea"
    required property ConversationArea conversation
    //! The least height it is given, even under a large stream.
    readonly property real least_height: 50
    readonly property bool messages_loading: conversation.chat_messages_loading

    // At its smallest (a large stream above) its texts stay inside it.
    clip: true
    color: Theme.background

    ModelCount { id: message_count; model: list_area.conversation.messages }

    ListView {
        id: message_list
        objectName: "MessageList"
        anchors.fill: parent
        clip: true
        interactive: false
        model: list_area.conversation.messages
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            id: history_bar
            objectName: "MessageListScrollBar"
            policy: ScrollBar.AsNeeded
            onPressedChanged: {
                message_list.follow_end = !pressed && message_list.atYEnd;
                if (!pressed) return;
                grab = grab_at(bar_hold.point.pressPosition.y);
                message_list.seeking_first = false;
            }
            // The pointer holds the handle where it pressed it, or by its middle after a press on
            // the track (the handle then follows the pointer so). Held where the handle it holds
            // would stand at the bar's top or above, it asks for the top, however short the
            // handle grows as pages come: the list climbs page by page to the first message.
            PointHandler { id: bar_hold }
            property real grab: 0
            function grab_at(y) {
                const handle = contentItem;
                if (!handle) return 0;
                const into = y - handle.y;
                return into >= 0 && into <= handle.height ? into : handle.height / 2;
            }
            readonly property bool pointer_at_top: pressed && bar_hold.active &&
                bar_hold.point.position.y - grab <= topPadding + 1
            onPointer_at_topChanged: if (pointer_at_top) Qt.callLater(message_list.climb)
        }
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
        Accessible.role: Accessible.List
        Accessible.name: "Messages"
        // Wheel, keyboard and scroll bars move the list; dragging the content does not.
        WheelHandler {
            onWheel: (event) => message_list.wheel_by(event.angleDelta.y)
        }
        // The keyboard moves the list once it has it, from a click on the list or by Tab: Page Up
        // and Page Down a view, Up and Down a row, Home (with Control too) the first message, older
        // pages asked for until it is in, End the newest.
        activeFocusOnTab: true
        TapHandler {
            onTapped: {
                message_list.focus_by_click = true;
                message_list.forceActiveFocus();
            }
        }
        // Taken by a click, the list shows no focus ring; by Tab, it does.
        property bool focus_by_click: false
        onActiveFocusChanged: if (!activeFocus) focus_by_click = false
        Keys.onPressed: (event) => { event.accepted = take_key(event); }
        function take_key(event) {
            const mods = event.modifiers & ~Qt.KeypadModifier;
            const plain = mods === Qt.NoModifier;
            const ctrl = plain || mods === Qt.ControlModifier;
            const moves = {
                [Qt.Key_PageUp]: plain && (() => move_page(-1)),
                [Qt.Key_PageDown]: plain && (() => move_page(1)),
                [Qt.Key_Up]: plain && (() => move_row(-1)),
                [Qt.Key_Down]: plain && (() => move_row(1)),
                [Qt.Key_Home]: ctrl && seek_first,
                [Qt.Key_End]: ctrl && go_to_end,
            };
            const move = moves[event.key];
            if (!move) return false;
            move();
            return true;
        }
        // The row whose action bar is open; one at a time.
        property Item bar_row: null
        //! What shows behind the rows: a row at rest is filled with it.
        readonly property color row_ground: list_area.color
        // Rows scrolled out of view are kept and given the next row coming into view:
        // building a row from nothing costs more than a frame allows.
        reuseItems: true
        // Rows are made one wheel notch ahead of the view, not Qt's default of 320 px: the
        // software renderer moves and weighs every row held outside the view in each frame of a
        // scroll, a fifth of the frame with the default.
        cacheBuffer: 120
        delegate: MessageListRow {
            list: message_list
            width: message_list.width
            conversation: list_area.conversation
        }
        // The heap the rows fill is collected between frames while the list scrolls.
        readonly property int heap_collections: scroll_collector.collections
        ScrollCollector { id: scroll_collector; target: message_list }
        header: MessageHistoryTop {
            width: message_list.width
            conversation: list_area.conversation
        }

        // The top the user scrolled to asks for the page before the oldest message. Rows put
        // above a list at its top would push down what the user reads: the row in the middle of
        // the view is held where it was until they came. Its index follows every row put in,
        // taken out or moved before it, so messages arriving below while the page loads move
        // nothing, and the scroll to the newest waits until the hold ends.
        property int held_index: -1
        property real held_offset: 0
        readonly property bool older_loading: list_area.conversation.older_messages_loading
        onAtYBeginningChanged: if (atYBeginning) ask_older()
        // Read upwards, the page before is asked for while two views are still above: it comes in
        // above the rows in view, which it does not move, before the list gets to the top.
        readonly property real older_ahead: 2 * height
        onContentYChanged: {
            if (follow_end || list_area.conversation.history_start_shown) return;
            const headed = flicking ? Math.min(contentY, wheel_target) : contentY;
            if (!older_loading && headed - originY < older_ahead) ask_older();
            else if (older_loading && held_index < 0 && first_row_in_view()) hold_reading();
        }
        function ask_older() {
            if (follow_end || count === 0 || older_loading || list_area.conversation.history_start_shown) return;
            if (first_row_in_view()) hold_reading();
            list_area.conversation.load_older_messages();
        }
        // Rows put in above the first row in view push it down; above the rows made ahead of the
        // view they move nothing.
        function first_row_in_view() {
            return !climbing && indexAt(width / 2, contentY + 1) <= 0;
        }
        onOlder_loadingChanged: if (!older_loading) Qt.callLater(message_list.page_came)
        function page_came() {
            if (climbing) {
                climb();
                return;
            }
            const was = contentY;
            const gliding = flicking;
            restore_reading();
            // Notches still on their way go on from where the rows were put back.
            if (gliding) {
                wheel_target += contentY - was;
                wheel_glide();
            }
        }
        // The bar held at its top, or Home: the list shows its top and asks for the page before it,
        // until the first message is in.
        property bool seeking_first: false
        readonly property bool climbing: seeking_first || history_bar.pointer_at_top
        function seek_first() {
            seeking_first = true;
            climb();
        }
        function climb() {
            if (list_area.conversation.history_start_shown) seeking_first = false;
            held_index = -1;
            follow_end = false;
            forceLayout();
            contentY = originY;
            ask_older();
        }
        onCountChanged: if (held_index >= 0) Qt.callLater(message_list.restore_reading)
        Connections {
            target: message_list.model
            enabled: message_list.held_index >= 0
            function onRowsInserted(parent, first, last) {
                if (first <= message_list.held_index) message_list.held_index += last - first + 1;
            }
            // The row read itself going (a message that expired), the one taking its place is held.
            function onRowsRemoved(parent, first, last) {
                const i = message_list.held_index;
                message_list.held_index = i > last ? i - (last - first + 1) : Math.min(i, first);
            }
            function onRowsMoved(parent, first, last, to_parent, to) {
                const i = message_list.held_index;
                const n = last - first + 1;
                if (i >= first && i <= last) message_list.held_index = to > last ? i + to - last - 1 : i - (first - to);
                else if (to > last && i > last && i < to) message_list.held_index = i - n;
                else if (to < first && i >= to && i < first) message_list.held_index = i + n;
            }
            function onModelReset() { message_list.held_index = -1; }
        }
        function hold_reading() {
            const i = indexAt(width / 2, contentY + height / 2);
            const row = i >= 0 ? itemAtIndex(i) : null;
            held_index = row ? i : -1;
            held_offset = row ? row.y - contentY : 0;
        }
        function restore_reading() {
            if (held_index < 0 || older_loading) return;
            const i = Math.min(held_index, count - 1);
            held_index = -1;
            if (i < 0) return;
            positionViewAtIndex(i, ListView.Beginning);
            // A row in view whose message changed (the one that was oldest is now grouped
            // under the page's last) lays its column out only at the next frame and would then
            // push the row read down: the rows in view are laid out now, and the row put back.
            for (let pass = 0; pass < 3; ++pass) {
                const row = itemAtIndex(i);
                if (!row) return;
                if (pass > 0 && Math.abs(row.y - contentY - held_offset) < 0.5) return;
                contentY = row.y - held_offset;
                settle_rows_in_view();
                forceLayout();
            }
            const row = itemAtIndex(i);
            if (row) contentY = row.y - held_offset;
        }
        function settle_rows_in_view() {
            for (let k = Math.max(indexAt(width / 2, contentY), 0); k < count; ++k) {
                const row = itemAtIndex(k);
                if (!row || row.y > contentY + height) break;
                row.settle();
            }
        }

        // While the newest row is in view it stays so when rows grow (a picture that
        // finishes loading) or arrive; the user's scrolling away from the end (wheel or
        // scroll bar) lets the list be until it is back at the end.
        property bool follow_end: true
        onMovementStarted: follow_end = false
        onMovementEnded: {
            settle_at_bound();
            follow_end = atYEnd;
            if (held_index >= 0) hold_reading();
        }

        // A flick never covers less than about a pixel (its time is whole milliseconds), and one
        // that comes to rest off a whole pixel is rounded away from the bound it went to: the list
        // could stay a pixel short of its top, where no older page is asked for, and no wheel
        // notch would move it. Within this distance of its top or end it is put there.
        readonly property real bound_snap: 2
        readonly property real end_y: Math.max(originY, originY + contentHeight - height)
        // A wheel notch (120 of the wheel's units) moves the list by the rows made ahead of the
        // view, and notches add up: each flicks the list on to where the notches so far take it,
        // so the list moves as far as the wheel is turned. It glides a notch in about a tenth of
        // a second, and keeps up with a wheel spun at 50 notches a second a view or two behind.
        property real wheel_target: 0
        maximumFlickVelocity: 40000
        flickDeceleration: 2 * cacheBuffer / (0.12 * 0.12)
        function wheel_by(dy) {
            if (dy !== 0) move_by(-dy / 120 * cacheBuffer);
        }
        function move_by(distance) {
            const on_the_way = flicking && (wheel_target - contentY) * distance > 0;
            move_to((on_the_way ? wheel_target : contentY) + distance);
        }
        // Each key goes on from where the keys before take the list, either way.
        function move_page(direction) {
            move_to((flicking ? wheel_target : contentY) + direction * height);
        }
        function move_to(y) {
            seeking_first = false;
            if (y < contentY) follow_end = false;
            wheel_target = y;
            wheel_glide();
        }
        // A row up puts the row at the top whole, or the one above it; a row down, the next one.
        function move_row(direction) {
            const top = flicking ? wheel_target : contentY;
            const i = indexAt(width / 2, top + 1);
            const row = i >= 0 ? itemAtIndex(i) : null;
            const above = i > 0 ? itemAtIndex(i - 1) : null;
            if (direction > 0 && row) move_to(row.y + row.height);
            else if (direction < 0 && row && row.y < top - 0.5) move_to(row.y);
            else if (direction < 0 && above) move_to(above.y);
            else move_by(direction * cacheBuffer);
        }
        function go_to_end() {
            seeking_first = false;
            held_index = -1;
            positionViewAtEnd();
            wheel_target = contentY;
            follow_end = true;
        }
        function wheel_glide() {
            const to = Math.max(originY, Math.min(end_y, wheel_target));
            wheel_target = to;
            const distance = to - contentY;
            if (Math.abs(distance) < bound_snap) {
                contentY = to;
                if (to === end_y) follow_end = atYEnd;
            } else {
                flick(0, -Math.sign(distance) * Math.sqrt(2 * flickDeceleration * Math.abs(distance)));
            }
        }
        function settle_at_bound() {
            if (contentY !== originY && Math.abs(contentY - originY) < bound_snap) contentY = originY;
            else if (contentY !== end_y && Math.abs(end_y - contentY) < bound_snap) contentY = end_y;
        }
        onContentHeightChanged: if (follow_end) Qt.callLater(message_list.keep_end)
        onHeightChanged: if (follow_end) Qt.callLater(message_list.keep_end)
        function keep_end() {
            if (follow_end && !atYEnd) positionViewAtEnd();
        }

        // A short while after the view appears the newest rows are shown at the bottom;
        // every later scroll request of the window does the same, unless a row is held.
        Timer {
            id: scroll_to_end
            interval: 80
            running: true
            onTriggered: {
                if (message_list.held_index >= 0 || message_list.climbing) return;
                message_list.positionViewAtEnd();
                message_list.follow_end = true;
            }
        }
        Connections {
            target: list_area.conversation
            function onChat_scroll_request_changed() { scroll_to_end.restart(); }
        }
    }
    // Page Up and Page Down of the composer move the list (-1 up, 1 down).
    function page(direction) { message_list.move_page(direction); }
    Rectangle {
        objectName: "MessageListFocusRing"
        visible: message_list.activeFocus && !message_list.focus_by_click
        anchors.fill: message_list
        color: Theme.transparent
        border.width: 2
        border.color: Theme.accent_light
    }
    SlotLoader {
        objectName: "MessagesLoadingText"
        active: message_count.count === 0 && list_area.messages_loading
        x: (list_area.width - width) / 2
        y: (list_area.height - height) / 2
        sourceComponent: MessagesLoadingText {}
    }
    // Over the newest messages, under the header that holds "Verify".
    SlotLoader {
        objectName: "CodeComparePanel"
        active: list_area.conversation.chat_is_direct && list_area.conversation.chat_verify_open
        x: Math.max((list_area.width - width) / 2, 0)
        y: 16
        width: Math.min(list_area.width - 32, 420)
        sourceComponent: CodeComparePanel { width: Math.min(list_area.width - 32, 420); conversation: list_area.conversation }
    }
    SlotLoader {
        objectName: "NoMessagesText"
        // A page that did not come says nothing of what the chat holds: its line says what failed.
        active: message_count.count === 0 && !list_area.messages_loading && !list_area.conversation.chat_page_failed
        x: (list_area.width - width) / 2
        y: (list_area.height - height) / 2
        sourceComponent: NoMessagesText {}
    }
}
