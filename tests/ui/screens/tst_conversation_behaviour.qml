import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The open conversation as a signed-in user meets it, in the real window against the real core
// and the loopback backend: long words, a growing composer, the window's keys from inside the
// inputs, the action bars under a moving pointer, Reply and Edit, and the newest row kept in
// view while a picture loads.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ConversationBehaviour"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }
        property string group: ""

        function init() { harness.restart(); }

        // Signs "writer" in to the group "Crew" with "ada", holding `earlier` messages of ada's,
        // and opens it with the composer holding the keyboard.
        function open_group(earlier) {
            harness.add_friends("writer", "ada");
            test.group = harness.add_group("Crew", ["writer", "ada"]);
            for (let i = 0; i < earlier; ++i) harness.add_message(test.group, "ada", "earlier message " + i);
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("writer");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            // What is written is sealed for the members whose keys are published.
            tryVerify(() => harness.has_published_key("writer"), 10000);
            tryVerify(() => harness.row_values(b.home.conversations, "id").indexOf(test.group) >= 0, 10000, "the group is listed");
            b.home.open_conversation(test.group);
            tryVerify(() => ui.shown("ConversationView"), 10000);
            tryCompare(ui.part("ConversationView"), "opacity", 1);
            tryCompare(b.conversation, "composer_enabled", true);
            tryVerify(() => b.conversation.messages.rowCount() >= earlier, 10000, "the history arrives");
            focus_input();
            return w;
        }

        function input() { return ui.part("ComposerInput"); }
        function focus_input() {
            tryVerify(() => {
                if (!input().activeFocus) mouseClick(input());
                return input().activeFocus;
            }, 5000, "the composer takes the focus");
        }
        function rows() { return Tree.find_all(ui.window.contentItem, "MessageListRow"); }
        function row_with(body) { return rows().filter(r => r.body === body)[0]; }
        function wait_row(body) {
            tryVerify(() => row_with(body) !== undefined, 10000, "a row shows \"" + body + "\"");
            return row_with(body);
        }
        function send(text) {
            harness.insert_text(ui.window, text);
            harness.key_click(ui.window, Qt.Key_Return);
            tryCompare(harness.bridge.conversation, "composer_text", "", 10000);
            return wait_row(text);
        }
        function open_bars() { return rows().filter(r => Tree.loaded(r, "MessageActionBar") !== null); }
        function open_bar(row) {
            mouseMove(row, row.width / 2, 8);
            tryVerify(() => Tree.loaded(row, "MessageActionBar") !== null, 10000, "the action bar opens");
            return Tree.loaded(row, "MessageActionBar");
        }

        // Opening a group by its row, another one, then a direct chat: each time what is typed
        // at once goes into the composer.
        function test_the_composer_has_the_keyboard_when_a_conversation_opens() {
            harness.add_friends("writer", "ada");
            const crew = harness.add_group("Crew", ["writer", "ada"]);
            const den = harness.add_group("Den", ["writer", "ada"]);
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("writer");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => harness.row_values(b.home.conversations, "id").indexOf(den) >= 0, 10000, "the groups are listed");
            const row = (title) => Tree.find_all(w.contentItem, "ConversationRow").filter(r => r.row_title === title)[0];
            tryVerify(() => row("Crew") !== undefined && row("Den") !== undefined, 10000);
            const typed_into = (text) => {
                tryVerify(() => ui.shown("ConversationView"), 10000);
                tryVerify(() => input().activeFocus, 5000, "the composer has the keyboard");
                harness.type_text(w, text);
                tryCompare(b.conversation, "composer_text", text);
            };
            mouseClick(row("Crew"));
            tryCompare(b.conversation, "chat_title", "Crew", 10000);
            typed_into("first");
            // The row of the other group takes the click, the composer the keyboard after it.
            mouseClick(row("Den"));
            tryCompare(b.conversation, "chat_title", "Den", 10000);
            typed_into("second");
            // From the keyboard alone: the row, then Enter.
            row("Crew").forceActiveFocus(Qt.TabFocusReason);
            harness.key_click(w, Qt.Key_Return);
            tryCompare(b.conversation, "chat_title", "Crew", 10000);
            typed_into("third");
            b.home.open_direct_message(harness.user_id("ada"));
            tryCompare(b.conversation, "chat_is_direct", true, 10000);
            typed_into("fourth");
        }

        function test_a_long_word_wraps_inside_the_row() {
            open_group(0);
            const word = "https://example.org/" + "a".repeat(400);
            const row = send(word);
            const body = Tree.loaded(row, "MessageBodyPart");
            waitForRendering(ui.window.contentItem);
            verify(body.lineCount > 1, "lines: " + body.lineCount);
            verify(body.contentWidth <= body.width, body.contentWidth + " wider than " + body.width);
            // Nothing of it is drawn right of the row.
            const right = body.mapToItem(ui.window.contentItem, body.contentWidth, 0).x;
            verify(right <= row.mapToItem(ui.window.contentItem, row.width, 0).x);
            harness.screenshot(ui.window, "conversation-long-word");

            // Quoted by a reply, and pinned, it wraps in the quote's box and in the pin's card.
            open_bar(row);
            mouseClick(Tree.loaded(Tree.loaded(row, "MessageActionBar"), "MenuReplyItem"));
            tryCompare(harness.bridge.conversation, "composer_replying", true);
            const reply = send("see above");
            const quote = Tree.find(Tree.loaded(reply, "MessageReplyQuote"), "ReplyQuoteText");
            waitForRendering(ui.window.contentItem);
            // The quote holds the snippet the backend keeps of it, which fits here on one line.
            ends_within(quote, Tree.loaded(reply, "MessageReplyQuote"));
            harness.add_message(test.group, "ada", word);
            harness.pin_message(test.group, word);
            mouseClick(ui.part("PinButton"));
            tryVerify(() => Tree.find_all(ui.window.contentItem, "PinnedBody").length === 1, 10000, "the pin is listed");
            const pinned = Tree.find_all(ui.window.contentItem, "PinnedBody")[0];
            waitForRendering(ui.window.contentItem);
            wraps_within(pinned, pinned.parent);
        }
        // `text` ends inside `box`; wrapping, it takes several lines.
        function ends_within(text, box) {
            verify(text.contentWidth <= text.width + 0.5, text.contentWidth + " wider than " + text.width);
            const end = text.mapToItem(null, text.contentWidth, 0).x;
            verify(end <= box.mapToItem(null, box.width, 0).x + 0.5, "drawn past its box at " + end);
        }
        function wraps_within(text, box) {
            verify(text.lineCount > 1, "lines: " + text.lineCount);
            ends_within(text, box);
        }

        function test_the_composer_grows_to_six_lines_then_scrolls() {
            open_group(0);
            const frame = ui.part("ComposerInputFrame");
            compare(frame.height, 44);
            const box = ui.part("ComposerBox");
            const list_height = ui.part("MessageListArea").height;
            const heights = [frame.height];
            harness.type_text(ui.window, "line 1");
            for (let i = 2; i <= 9; ++i) {
                harness.key_click(ui.window, Qt.Key_Return, Qt.ShiftModifier);
                harness.type_text(ui.window, "line " + i);
                heights.push(frame.height);
            }
            compare(harness.bridge.conversation.composer_text.split("\n").length, 9);
            // Each new line adds height up to the sixth; after it the frame stays.
            for (let i = 1; i < 6; ++i) verify(heights[i] > heights[i - 1], "line " + (i + 1) + ": " + heights);
            compare(heights[6], heights[5]);
            compare(heights[8], heights[5]);
            compare(frame.height, frame.max_height);
            // The message list gave the room once the composer's column is laid out again (a
            // column places its parts at the next polish, which a loaded machine may delay); the
            // text scrolled so the cursor's line shows.
            tryVerify(() => ui.part("MessageListArea").height < list_height, 5000, "the list gave room");
            const scroller = ui.part("ComposerScroller");
            // The scroller follows the cursor once the frame's new height is laid out.
            tryVerify(() => scroller.contentY > 0, 5000);
            const cursor = input().cursorRectangle;
            verify(cursor.y + cursor.height <= scroller.contentY + scroller.height, "cursor below the frame");
            // The buttons sit on the last line, inside the frame.
            const send_button = ui.part("SendButton");
            verify(send_button.y + send_button.height <= frame.height);
            harness.screenshot(ui.window, "composer-six-lines");
            // Sent, the composer is one line again.
            harness.key_click(ui.window, Qt.Key_Return);
            tryCompare(harness.bridge.conversation, "composer_text", "", 10000);
            tryCompare(frame, "height", 44);
        }

        function test_the_window_keys_work_from_inside_the_inputs() {
            open_group(0);
            const b = harness.bridge;
            // Control+K from the composer opens the search, whose field takes the keyboard...
            harness.key_click(ui.window, Qt.Key_K, Qt.ControlModifier);
            tryCompare(b.search, "message_search_open", true);
            const field = ui.part("MessageSearchInput");
            tryVerify(() => field.activeFocus);
            harness.type_text(ui.window, "hi");
            tryCompare(b.search, "message_search_query", "hi");
            // ...and Escape there closes it.
            harness.key_click(ui.window, Qt.Key_Escape);
            tryCompare(b.search, "message_search_open", false);
            // From the new-group form's name field too.
            mouseClick(Tree.find(ui.window.contentItem, "NewGroupToggle"));
            tryVerify(() => ui.shown("NewGroupForm"));
            const name = ui.part("GroupNameInput");
            tryVerify(() => {
                if (!name.activeFocus) mouseClick(name);
                return name.activeFocus;
            });
            harness.type_text(ui.window, "abc");
            harness.key_click(ui.window, Qt.Key_K, Qt.ControlModifier);
            tryCompare(b.search, "message_search_open", true);
            // The field kept its text: Control+K did not delete to the end of the line there.
            compare(b.home.group_name, "abc");
            harness.key_click(ui.window, Qt.Key_Escape);
            tryCompare(b.search, "message_search_open", false);
        }

        function test_escape_in_the_composer_cancels_an_edit_or_a_reply() {
            open_group(0);
            const b = harness.bridge;
            send("first");
            // Up edits the last own message; Escape gives up the edit and empties the composer.
            harness.key_click(ui.window, Qt.Key_Up);
            tryCompare(b.conversation, "composer_editing", true);
            compare(b.conversation.composer_text, "first");
            harness.key_click(ui.window, Qt.Key_Escape);
            tryCompare(b.conversation, "composer_editing", false);
            tryCompare(b.conversation, "composer_text", "");
            verify(input().activeFocus);

            // Reply from the row's bar: the composer has the keyboard, and Escape drops the reply.
            const row = wait_row("first");
            const bar = open_bar(row);
            Tree.find(ui.window.contentItem, "MessageListArea").forceActiveFocus();
            verify(!input().activeFocus);
            mouseClick(Tree.loaded(bar, "MenuReplyItem"));
            tryCompare(b.conversation, "composer_replying", true);
            tryVerify(() => input().activeFocus, 5000, "Reply gives the composer the keyboard");
            harness.type_text(ui.window, "x");
            tryCompare(b.conversation, "composer_text", "x");
            harness.key_click(ui.window, Qt.Key_Escape);
            tryCompare(b.conversation, "composer_replying", false);

            // Edit from the bar does the same.
            Tree.find(ui.window.contentItem, "MessageListArea").forceActiveFocus();
            mouseClick(Tree.loaded(open_bar(wait_row("first")), "MenuEditItem"));
            tryCompare(b.conversation, "composer_editing", true);
            tryVerify(() => input().activeFocus, 5000, "Edit gives the composer the keyboard");
        }

        function test_an_action_bar_goes_when_the_pointer_leaves() {
            open_group(0);
            const bodies = ["one", "two", "three", "four", "five"];
            for (const t of bodies) send(t);
            waitForRendering(ui.window.contentItem);
            // The pointer runs down the rows and back up over their bars, at the speed of a hand.
            const list = ui.part("MessageListArea");
            for (const pass of [0, 1]) {
                const order = pass === 0 ? bodies : bodies.slice().reverse();
                for (const t of order) {
                    const r = row_with(t);
                    for (const y of [2, r.height / 2, r.height - 2]) {
                        mouseMove(r, pass === 0 ? r.width / 2 : r.width - 40, y);
                        wait(15);
                    }
                }
            }
            verify(open_bars().length >= 1);
            // Off the list: every bar goes.
            mouseMove(ui.part("ComposerBox"), 200, 10);
            tryVerify(() => open_bars().length === 0, 3000, "bars still open: " + open_bars().length);
            // On one row: that row's bar alone.
            const three = row_with("three");
            open_bar(three);
            wait(300);
            compare(open_bars().length, 1);
            compare(open_bars()[0], three);
            // From a bar straight out of the list.
            mouseMove(Tree.loaded(three, "MessageActionBar"), 10, 10);
            wait(50);
            mouseMove(ui.part("ComposerBox"), 200, 10);
            tryVerify(() => open_bars().length === 0, 3000, "bars still open: " + open_bars().length);
            // From a row, and from a bar, straight out of the window.
            for (const on_bar of [false, true]) {
                open_bar(three);
                if (on_bar) mouseMove(Tree.loaded(three, "MessageActionBar"), 10, 10);
                wait(50);
                harness.pointer_leaves(ui.window);
                tryVerify(() => open_bars().length === 0, 3000, "bars still open: " + open_bars().length);
                verify(!three.lit, "the row stays lit");
            }
        }

        // A hand's pointer: small steps, a few milliseconds apart, down the right side of the
        // rows where the bars open, then off to the left. Never more than one bar at a time.
        function test_a_pointer_running_over_the_bars_leaves_one_bar_at_most() {
            open_group(0);
            for (const t of ["a", "b", "c", "d", "e", "f", "g", "h"]) send(t);
            waitForRendering(ui.window.contentItem);
            const list = ui.part("MessageList");
            const first = row_with("a");
            const top = first.mapToItem(list, 0, 0).y;
            let most = 0;
            for (const x of [list.width - 60, list.width - 120, list.width / 2]) {
                for (let y = top; y < list.height - 4; y += 4) {
                    mouseMove(list, x, y);
                    wait(4);
                    most = Math.max(most, open_bars().length);
                }
                for (let y = list.height - 4; y > top; y -= 6) {
                    mouseMove(list, x, y);
                    wait(4);
                    most = Math.max(most, open_bars().length);
                }
            }
            verify(most <= 1, "bars open at once: " + most);
            mouseMove(ui.window.contentItem, 100, 300);
            tryVerify(() => open_bars().length === 0, 3000, "bars still open: " + open_bars().length);
        }

        function test_rows_scrolled_under_a_resting_pointer_keep_one_bar_at_most() {
            open_group(30);
            for (const t of ["one", "two", "three", "four", "five", "six"]) send(t);
            const list = ui.part("MessageList");
            tryVerify(() => list.atYEnd, 10000);
            const five = row_with("five");
            open_bar(five);
            // The wheel moves the rows under the pointer, which stays where it is.
            const at = five.mapToItem(list, five.width / 2, 8);
            for (let i = 0; i < 6; ++i) {
                mouseWheel(list, at.x, at.y, 0, 120);
                wait(60);
            }
            tryVerify(() => !list.moving, 5000);
            wait(400);
            verify(open_bars().length <= 1, "bars open: " + open_bars().length);
            // The one left, if any, is the row under the pointer.
            for (const r of open_bars()) {
                const p = list.mapToItem(r, at.x, at.y);
                verify(p.y >= 0 && p.y < r.height, "a bar is open on a row away from the pointer: " + r.body);
            }
            mouseMove(ui.part("ComposerBox"), 200, 10);
            tryVerify(() => open_bars().length === 0, 3000, "bars still open: " + open_bars().length);
        }

        function test_the_newest_row_stays_in_view_while_a_picture_loads() {
            open_group(30);
            const list = ui.part("MessageList");
            tryVerify(() => list.atYEnd, 10000, "the newest rows show");
            harness.add_image_message(test.group, "ada", 1600, 1200);
            tryVerify(() => rows().some(r => Tree.loaded(r, "ImageAttachmentPreview") !== null), 20000, "the picture shows");
            const image = Tree.find(rows().filter(r => Tree.loaded(r, "ImageAttachmentPreview") !== null)[0], "AttachmentImage");
            tryCompare(image, "status", Image.Ready, 10000);
            tryVerify(() => list.atYEnd, 5000, "the list stays at its end");
            const card = Tree.loaded(rows().filter(r => Tree.loaded(r, "ImageAttachmentPreview") !== null)[0], "ImageAttachmentPreview");
            const bottom = card.mapToItem(list, 0, card.height).y;
            verify(bottom <= list.height + 1, "the picture's card ends below the list: " + bottom);
            // The picture is decoded at about the size it is shown, not at its own 1600 x 1200.
            verify(image.implicitWidth <= 2 * image.width && image.implicitWidth < 1600, "decoded " + image.implicitWidth + " wide");
            harness.screenshot(ui.window, "conversation-picture-at-end");
        }

        // The same for any row that grows without a new message: a reaction under the newest.
        function test_the_newest_row_stays_in_view_when_it_grows() {
            open_group(30);
            const list = ui.part("MessageList");
            const last = send("react to me");
            tryVerify(() => list.atYEnd, 10000, "the newest rows show");
            wait(200);
            const height = last.height;
            const bar = open_bar(last);
            mouseClick(Tree.find_all(bar, "QuickReactionButton")[0]);
            tryVerify(() => Tree.find_all(last, "ReactionChip").length === 1, 10000, "the reaction shows");
            tryVerify(() => last.height > height);
            tryVerify(() => list.atYEnd, 5000, "the list stays at its end");
            const chip = Tree.find_all(last, "ReactionChip")[0];
            verify(chip.mapToItem(list, 0, chip.height).y <= list.height + 1, "the reaction is below the list's edge");
        }
    }
}
