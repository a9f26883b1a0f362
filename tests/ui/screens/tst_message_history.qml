import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// A long history read from the newest message back to the first, in the real window against the
// real core and the loopback backend: each time the list reaches its top the page before comes,
// a line says so while it loads, the rows the user reads stay where they are (also when new
// messages arrive below meanwhile), and the first message ends it with "Beginning of the
// conversation". Scrolled through, the list collects its script heap between frames and its rows
// stay whole; at the end, a new message comes into view.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "MessageHistory"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }

        property HistoryDriver history: HistoryDriver { test: test; ui: test.ui; window: main_window; window_parent: root }
        function arrived() { return history.all_bodies().filter(b => b.startsWith("arrived ")); }
        // The row in the middle of the list and where it sits in it.
        function middle_row() {
            const l = history.list();
            for (const r of history.drawn_rows()) {
                const y = r.mapToItem(l, 0, 0).y;
                if (y <= l.height / 2 && y + r.height > l.height / 2) return {body: r.body, y: y};
            }
            return null;
        }
        // The wheel, notch by notch, until the list is at its top.
        function wheel_to_top() {
            const l = history.list();
            tryVerify(() => {
                if (!l.atYBeginning) mouseWheel(l, l.width / 2, l.height / 2, 0, 360);
                return l.atYBeginning && !l.moving;
            }, 20000, "the list reaches its top");
        }

        // Every row in view shows its own message: its text, and its author's name where a run of
        // one author's messages begins (a grouped row shows none). `author_of` names a body's author.
        function rows_in_view_are_whole(author_of) {
            const l = history.list();
            const rows = history.drawn_rows().filter(r => {
                const y = r.mapToItem(l, 0, 0).y;
                return r.body.startsWith("run ") && y + r.height > 0 && y < l.height;
            });
            verify(rows.length > 5, "rows in view: " + rows.length);
            for (const r of rows) {
                compare(Tree.loaded(r, "MessageBodyPart").text, r.body);
                const header = Tree.loaded(r, "MessageAuthorHeader");
                if (r.grouped) {
                    verify(header === null, r.body + " is grouped and shows an author");
                } else {
                    verify(header !== null, r.body + " begins a run and shows no author");
                    compare(Tree.find(header, "MessageAuthorName").text, author_of(r.body), r.body);
                }
            }
        }

        function test_rows_stay_whole_while_the_list_collects_its_script_heap() {
            harness.add_friends("reader", "ada");
            const group = harness.add_group("Archive", ["reader", "ada"]);
            // Runs of five by each in turn: a row handed another message shows the author or
            // keeps the author's fields hidden, and the collections come between.
            const runs = 20;
            for (let run = 0; run < runs; ++run) {
                harness.add_messages(group, run % 2 ? "ada" : "reader", 5, "run " + run + " · ");
                wait(8);  // each run's five milliseconds after the last one's
            }
            history.open_signed_in(group, "run " + (runs - 1) + " · 4");
            const author_of = body => Number(body.split(" ")[1]) % 2 ? "ada" : "reader";
            const l = history.list();
            rows_in_view_are_whole(author_of);

            // Up the page and down again to the newest, notch by notch, as the list ships: it
            // collects its heap on the way. (Short of the top, where the page before would come.)
            const before = l.heap_collections;
            for (let round = 0; round < 8 && l.heap_collections < before + 3; ++round) {
                for (let notch = 0; notch < 100 && l.contentY - l.originY > 1200; ++notch) {
                    mouseWheel(l, l.width / 2, l.height / 2, 0, 120);
                    tryVerify(() => !l.moving, 5000);
                    rows_in_view_are_whole(author_of);
                }
                for (let notch = 0; notch < 100 && !l.atYEnd; ++notch) {
                    mouseWheel(l, l.width / 2, l.height / 2, 0, -120);
                    tryVerify(() => !l.moving, 5000);
                    rows_in_view_are_whole(author_of);
                }
                verify(l.atYEnd, "the list came back to the newest message");
            }
            verify(l.heap_collections >= before + 3, "collections while scrolling: " + (l.heap_collections - before));
            verify(!harness.bridge.conversation.older_messages_loading);
            compare(harness.row_values(harness.bridge.conversation.messages, "body").filter(b => b.startsWith("run ")).length, 100);
        }

        // After the newest page of 100 each older page asks for the oldest shown message's
        // millisecond too, so it brings 99 rows; the last one brings what is left, the start of
        // the conversation with it.
        function test_scrolling_up_reads_back_to_the_first_data() {
            return [
                {tag: "1,000 messages: a last page of 9 rows", count: 1000},
                {tag: "1,009 messages: a last page of 18 rows", count: 1009},
                {tag: "1,050 messages: a last page of 59 rows", count: 1050},
                {tag: "150 messages: one older page of 50 rows", count: 150},
                {tag: "101 messages: one row put above", count: 101},
            ];
        }

        function test_scrolling_up_reads_back_to_the_first(data) {
            history.open_group(data.count);
            const b = harness.bridge;
            compare(history.bodies().length, 100);
            verify(history.top_line() !== "Beginning of the conversation");

            // Each older page is held until the list stands at its top (it is asked for on the way
            // there): the line shows while it loads, and what the user reads stays in place when
            // the rows come above it, the last page's too.
            harness.hold_until_released("GET", "/conversations/{}/messages?before");
            for (let page = 0; !b.conversation.history_start_shown; ++page) {
                verify(page < 15, "the first message is reached in 10 older pages");
                const shown = history.bodies().length;
                wheel_to_top();
                tryCompare(b.conversation, "older_messages_loading", true, 5000);
                compare(history.top_line(), "Loading older messages…");
                const before = middle_row();
                verify(before !== null, "a row in the middle of the list");
                harness.release_held();
                // The page after it may be asked for at once, and waits.
                tryVerify(() => history.bodies().length > shown, 10000, "page " + page + " comes and puts rows above");
                if (page === 0) compare(history.bodies().length, Math.min(data.count, 199), "the first older page comes above");
                tryVerify(() => !history.list().moving, 5000);
                wait(100);
                const after = middle_row();
                verify(after !== null);
                compare(after.body, before.body, "the row read on page " + page);
                verify(Math.abs(after.y - before.y) <= 2, "the row read moved from " + before.y + " to " + after.y + " on page " + page);
                verify(!history.list().atYBeginning);
            }
            harness.clear_answers();

            // At the first message nothing more is asked for.
            compare(history.top_line(), "Beginning of the conversation");
            history.compare_all_in_order(data.count);
            wheel_to_top();
            const asked = history.older_pages_asked();
            // The top: the line, the day, the first message, each drawn once, one under the other.
            const l = history.list();
            const rows = history.rows_in_view();
            verify(rows.length > 3);
            compare(rows[0].body, "Today");
            compare(rows[1].body, "history 0", "the first message is in view at the top");
            const top = Tree.find(l, "MessageHistoryTopText");
            verify(top.mapToItem(l, 0, 0).y >= 0 && top.mapToItem(l, 0, top.height).y <= rows[0].mapToItem(l, 0, 0).y, "the line stands above the day");
            for (let i = 1; i < rows.length; ++i) {
                if (rows[i].model.index !== rows[i - 1].model.index + 1) fail("row " + rows[i].body + " follows " + rows[i - 1].body);
                if (Math.abs(rows[i].y - rows[i - 1].y - rows[i - 1].height) > 0.5) fail(rows[i].body + " at " + rows[i].y + " overlaps " + rows[i - 1].body);
            }
            wait(300);
            compare(history.older_pages_asked(), asked);
        }

        // Messages that arrive while an older page is on its way (the friend's, the reader's own
        // sent from another device, several at once) go to the bottom; neither they nor the page
        // that comes above afterwards move the row being read.
        function test_a_message_arriving_while_an_older_page_loads_leaves_the_row_read_data() {
            return [
                {tag: "the friend's, while the one older page loads", count: 150, senders: ["ada"]},
                {tag: "the reader's own from another device, on each of three pages", count: 350, senders: ["reader"]},
                {tag: "three from both, on each of three pages", count: 350, senders: ["ada", "reader", "ada"]},
            ];
        }

        function test_a_message_arriving_while_an_older_page_loads_leaves_the_row_read(data) {
            const group = history.open_group(data.count);
            const b = harness.bridge;
            const l = history.list();
            // Only the older pages wait, each until the messages have arrived; the newest page,
            // fetched again for each new message, comes at once.
            harness.hold_until_released("GET", "/conversations/{}/messages?before");
            const sent = [];
            for (let page = 0; !b.conversation.history_start_shown; ++page) {
                verify(page < 6, "the first message is reached in at most 3 older pages");
                wheel_to_top();
                tryCompare(b.conversation, "older_messages_loading", true, 5000);
                // Asked for on the way to the top, or at once after the page before.
                tryVerify(() => history.older_pages_asked() > page, 5000, "the older page is asked for");
                const before = middle_row();
                verify(before !== null, "a row in the middle of the list");

                for (let k = 0; k < data.senders.length; ++k) {
                    const body = "arrived " + page + "." + k + " from " + data.senders[k];
                    harness.backend_call(data.senders[k], "messages:send", {conversationId: group, body: body});
                    sent.push(body);
                }
                tryVerify(() => String(arrived()) === String(sent), 10000, "the new messages arrive: " + arrived());
                const shown = history.all_bodies();
                compare(shown.slice(shown.length - sent.length), sent, "the new messages are the last rows");
                verify(b.conversation.older_messages_loading, "the older page is still on its way");
                // A scroll to the newest would come 80 ms after them: nothing to wait for but time.
                wait(300);
                const between = middle_row();
                verify(between !== null);
                compare(between.body, before.body, "the row read once the messages came, page " + page);
                verify(Math.abs(between.y - before.y) <= 1,
                       "the row read moved from " + before.y + " to " + between.y + " as the messages came, page " + page);

                const loaded = history.bodies().length;
                harness.release_held();
                // The page after it may be asked for at once, and waits.
                tryVerify(() => history.bodies().length > loaded, 10000, "page " + page + " comes");
                tryVerify(() => !l.moving, 5000);
                wait(100);
                const after = middle_row();
                verify(after !== null);
                compare(after.body, before.body, "the row read once page " + page + " came");
                verify(Math.abs(after.y - before.y) <= 2,
                       "the row read moved from " + before.y + " to " + after.y + " on page " + page);
                verify(!l.atYBeginning && !l.atYEnd);
            }
            harness.clear_answers();

            compare(history.top_line(), "Beginning of the conversation");
            history.compare_all_in_order(data.count);
            const shown = history.all_bodies();
            compare(shown.slice(shown.length - sent.length), sent, "the new messages are the last rows");
        }

        // At the end of the list, not reading history, a new message is scrolled into view.
        // The list moves by as many notches as the wheel turns, however fast they come: ten
        // notches at once go ten times as far as one.
        function test_the_wheel_moves_the_list_as_far_as_it_is_turned() {
            history.open_group(400);
            const l = history.list();
            const from = l.contentY;
            mouseWheel(l, l.width / 2, l.height / 2, 0, 120);
            tryVerify(() => !l.moving, 5000);
            const one = from - l.contentY;
            verify(one > 20, "one notch moves the list: " + one);
            const before = l.contentY;
            for (let notch = 0; notch < 10; ++notch) mouseWheel(l, l.width / 2, l.height / 2, 0, 120);
            tryVerify(() => !l.moving, 5000);
            const ten = before - l.contentY;
            verify(Math.abs(ten - 10 * one) <= 2, "ten quick notches move " + ten + ", one " + one);
            // And back down by as many, to the newest message, which the list follows again.
            for (let notch = 0; notch < 11; ++notch) mouseWheel(l, l.width / 2, l.height / 2, 0, -120);
            tryVerify(() => !l.moving, 5000);
            verify(l.atYEnd);
            compare(l.follow_end, true);
        }

        // The scroll bar held at its top, by its handle dragged there or by a press of its track,
        // asks for one older page after the other until the first message, each message once.
        function test_the_scroll_bar_held_at_its_top_reads_back_to_the_first_data() {
            return [
                {tag: "the handle dragged to the top", drag: true, count: 1000},
                {tag: "the track pressed at its top", drag: false, count: 1000},
                {tag: "10,000 messages, the handle dragged to the top", drag: true, count: 10000},
            ];
        }

        function test_the_scroll_bar_held_at_its_top_reads_back_to_the_first(data) {
            history.open_group(data.count);
            const b = harness.bridge;
            const bar = ui.part("MessageListScrollBar");
            verify(bar.size < 0.5);
            const x = bar.width / 2;
            const started = Date.now();
            if (data.drag) {
                const handle = (bar.position + bar.size / 2) * bar.height;
                mousePress(bar, x, handle);
                for (let y = handle; y > 2; y -= 20) mouseMove(bar, x, Math.max(y - 20, 2), 10, Qt.LeftButton);
            } else {
                mousePress(bar, x, 2);
            }
            tryVerify(() => b.conversation.history_start_shown, 60000, "the first message is reached while the bar is held");
            console.log(data.count + " messages: the first reached " + (Date.now() - started) + " ms after the press");
            mouseRelease(bar, x, 2);
            history.compare_all_in_order(data.count);
            tryVerify(() => history.top_line() === "Beginning of the conversation", 5000);
        }

        // The row standing at the list's top edge, and whether it starts exactly there.
        function top_row() {
            const l = history.list();
            const rows = history.drawn_rows().filter(r => r.mapToItem(l, 0, r.height).y > 0.5);
            const r = rows[0];
            return {index: r.model.index, whole: Math.abs(r.mapToItem(l, 0, 0).y) <= 1, cut: r.mapToItem(l, 0, 0).y < -1};
        }
        function rest() {
            const l = history.list();
            tryVerify(() => !l.moving, 5000, "the list comes to rest");
            wait(50);
        }

        // The keyboard moves the list once the list has it, from a click on it or by Tab (the
        // composer has it when the conversation opens); Page Up and Page Down move it from the
        // composer too, which keeps the keyboard.
        function test_the_keyboard_moves_the_list_data() {
            const ctrl = Qt.ControlModifier;
            return [
                {tag: "Page Up after a click moves a view up", focus: "click", keys: [[Qt.Key_PageUp]], views: 1},
                {tag: "Page Up twice and Page Down, by Tab", focus: "tab", keys: [[Qt.Key_PageUp], [Qt.Key_PageUp], [Qt.Key_PageDown]], views: 1},
                {tag: "Page Up in the composer", focus: "composer", keys: [[Qt.Key_PageUp]], views: 1},
                {tag: "Page Up thrice and Page Down in the composer", focus: "composer",
                 keys: [[Qt.Key_PageUp], [Qt.Key_PageUp], [Qt.Key_PageUp], [Qt.Key_PageDown]], views: 2},
                {tag: "Up a row", focus: "click", keys: [[Qt.Key_Up]], rows: -1},
                {tag: "Up three rows", focus: "tab", keys: [[Qt.Key_Up], [Qt.Key_Up], [Qt.Key_Up]], rows: -3},
                {tag: "Up three rows and Down one", focus: "click", keys: [[Qt.Key_Up], [Qt.Key_Up], [Qt.Key_Up], [Qt.Key_Down]], rows: -2},
                {tag: "Home goes to the first message", focus: "click", keys: [[Qt.Key_Home]], first: true},
                {tag: "Control+Home goes to the first message", focus: "tab", keys: [[Qt.Key_Home, ctrl]], first: true},
                {tag: "End after Page Up is back at the newest", focus: "click", keys: [[Qt.Key_PageUp], [Qt.Key_PageUp], [Qt.Key_End]], end: true},
                {tag: "Control+End after Home is back at the newest", focus: "tab", keys: [[Qt.Key_Home, ctrl], [Qt.Key_End, ctrl]], end: true},
            ];
        }

        function test_the_keyboard_moves_the_list(data) {
            history.open_group(1000);
            const w = ui.window;
            const b = harness.bridge;
            const l = history.list();
            const composer = Tree.find(w.contentItem, "ComposerInput");
            const ring = ui.part("MessageListFocusRing");
            compare(harness.accessible_text(l, "name"), "Messages");
            tryVerify(() => composer.activeFocus, 5000, "the composer has the keyboard when the conversation opens");
            // Up the list a little first, so the rows have room both ways.
            for (let k = 0; k < 10; ++k) mouseWheel(l, l.width / 2, l.height / 2, 0, 120);
            rest();
            if (data.focus === "click") {
                mouseClick(l, l.width / 2, l.height / 2);
                tryVerify(() => l.activeFocus, 5000, "a click gives the list the keyboard");
                verify(!ring.visible, "a click shows no focus ring");
            } else if (data.focus === "tab") {
                // Back over the composer's buttons.
                for (let k = 0; k < 6 && !l.activeFocus; ++k) {
                    harness.key_click(w, Qt.Key_Backtab);
                    wait(20);
                }
                verify(l.activeFocus, "Shift+Tab from the composer reaches the list");
                verify(ring.visible, "Tab shows the focus ring");
            }

            const from = l.contentY;
            const row_from = top_row();
            for (const [key, modifiers] of data.keys) {
                harness.key_click(w, key, modifiers || 0);
                if (data.rows !== undefined) rest();
            }
            if (data.first) {
                tryVerify(() => b.conversation.history_start_shown && l.atYBeginning && !l.moving, 30000,
                          "the first message is reached: " + history.bodies().length + " loaded");
                tryVerify(() => history.rows_in_view().some(r => r.body === "history 0"), 5000, "the first message is in view");
                history.compare_all_in_order(1000);
                const asked = {};
                for (const page of history.older_pages()) {
                    if (asked[page]) fail("asked twice: " + page);
                    asked[page] = true;
                }
            } else if (data.end) {
                tryVerify(() => l.atYEnd && l.follow_end && !l.moving, 10000, "back at the newest message");
                tryVerify(() => history.rows_in_view().some(r => r.body === "history 999"), 5000, "the newest message is in view");
            } else if (data.views !== undefined) {
                rest();
                const moved = from - l.contentY;
                verify(Math.abs(moved - data.views * l.height) <= 2, "moved " + moved + " px for " + data.views + " views of " + l.height);
            } else {
                const row = top_row();
                verify(row.whole, "the row at the top stands whole there");
                compare(row.index, row_from.index + data.rows + (row_from.cut && data.rows < 0 ? 1 : 0),
                        "the row at the top after moving " + data.rows + " rows");
            }
            verify(data.focus === "composer" ? composer.activeFocus : l.activeFocus, "the keyboard stays where it was");
        }

        function test_a_message_arriving_at_the_end_comes_into_view_data() {
            return [
                {tag: "the friend's", sender: "ada"},
                {tag: "the reader's own from another device", sender: "reader"},
            ];
        }

        function test_a_message_arriving_at_the_end_comes_into_view(data) {
            const group = history.open_group(150);
            const l = history.list();
            verify(l.atYEnd);
            const body = "arrived at the end from " + data.sender;
            harness.backend_call(data.sender, "messages:send", {conversationId: group, body: body});
            // Whole once the list has laid out the row it took: a row that grows as it is laid out
            // may stand past the end for the frame before the list follows it.
            const whole = (row) => row.mapToItem(l, 0, 0).y >= 0 && row.mapToItem(l, 0, row.height).y <= l.height + 1;
            tryVerify(() => {
                const rows = history.drawn_rows();
                const last = rows[rows.length - 1];
                return last && last.body === body && l.atYEnd && !l.moving && whole(last);
            }, 10000, "the new message is the last row drawn, whole, at the list's end");
            const rows = history.drawn_rows();
            const last = rows[rows.length - 1];
            const top = last.mapToItem(l, 0, 0).y;
            const bottom = last.mapToItem(l, 0, last.height).y;
            verify(top >= 0 && bottom <= l.height + 1,
                   "the new message shows whole: " + top + " to " + bottom + " of " + l.height);
        }

        // The page refused: the line above the composer says so with a Retry button, the list no
        // longer says "Loading…" and never that the chat is empty, and Retry, clicked once the backend answers, brings the page.
        function test_a_page_that_does_not_come_is_said_with_retry() {
            harness.add_friends("reader", "ada");
            const group = harness.add_group("Refused", ["reader", "ada"]);
            harness.add_messages(group, "ada", 3, "kept ");
            harness.answer("GET", "/conversations/{}/messages", 503, '{"error":"unavailable"}');
            ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("reader");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => harness.row_values(b.home.conversations, "id").indexOf(group) >= 0, 10000, "the group is listed");
            b.home.open_conversation(group);
            tryCompare(b.conversation, "chat_error", "Could not load the messages: the server refused them", 10000);
            verify(!b.conversation.chat_messages_loading);
            // The list's texts follow the failed page within frames, more of them on a loaded machine.
            tryVerify(() => { const r = ui.part("RetryButton"); return r && r.visible; }, 5000, "Retry shows");
            const retry = ui.part("RetryButton");
            verify(!ui.shown("NoMessagesText"), "a chat whose page did not come is not said to be empty");
            compare(retry.Accessible.name, "Retry");
            harness.clear_answers();
            ui.click("RetryButton");
            tryVerify(() => history.all_bodies().indexOf("kept 2") >= 0, 10000, "the page comes");
            tryCompare(b.conversation, "chat_error", "", 5000);
            verify(!ui.shown("RetryButton"));
        }
    }
}
