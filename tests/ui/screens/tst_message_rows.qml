import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The message list of two signed-in friends, each in the real window of their own client, in a
// group of the two on the loopback backend: what one writes shows on both sides as rows, and the
// rows' action bars reply, react, report and delete.
Item {
    id: root
    width: 400
    height: 300
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "MessageRows"
        when: windowShown
        property TwoClients two: TwoClients { test: test }
        property string group: ""

        function init() {
            harness.restart_two();
            two.open(main_window, root, "ann", "ben");
            test.group = two.open_group("Pair");
        }

        function rows(w) { return two.find_all(w.contentItem, "MessageListRow"); }
        function row_with(w, body) {
            return rows(w).filter(r => r.body === body)[0];
        }
        function wait_row(w, body) {
            tryVerify(() => row_with(w, body) !== undefined, 10000, "a row shows \"" + body + "\"");
            return row_with(w, body);
        }
        function send(bridge, text) { two.send(bridge, text); }
        // Puts the pointer on a row and waits for its action bar.
        function open_bar(row) {
            mouseMove(row, row.width / 2, 8);
            tryVerify(() => Tree.loaded(row, "MessageActionBar") !== null, 10000, "the action bar opens");
            return Tree.loaded(row, "MessageActionBar");
        }
        function entry(row, name) {
            const e = Tree.loaded(Tree.loaded(row, "MessageActionBar"), name);
            verify(e, name + " is in the bar");
            return e;
        }
        function chips(row) { return two.find_all(row, "ReactionChip"); }

        function test_a_message_shows_on_both_sides_with_its_author_and_marks() {
            // Nothing written yet: the empty state in the middle of the message area.
            for (const w of [two.first, two.second]) {
                tryVerify(() => Tree.loaded(w.contentItem, "NoMessagesText") !== null);
                verify(!Tree.loaded(w.contentItem, "MessagesLoadingText"));
            }
            // Its three lines one under the other, not drawn over each other.
            const empty = Tree.loaded(two.first.contentItem, "NoMessagesText");
            waitForRendering(two.first.contentItem);
            const [emoji, title, hint] = ["NoMessagesEmoji", "NoMessagesTitle", "NoMessagesHint"].map(n => two.find(empty, n));
            verify(emoji.height > 0 && title.y >= emoji.y + emoji.height && hint.y >= title.y + title.height);
            harness.screenshot(two.first, "conversation-empty");
            send(harness.bridge, "hello ben");
            send(harness.bridge, "are you there?");

            const theirs = wait_row(two.second, "hello ben");
            const mine = wait_row(two.first, "hello ben");
            verify(!Tree.loaded(two.second.contentItem, "NoMessagesText"));
            // The first of a run: avatar, author line; the user's own in violet with the violet bar.
            for (const r of [theirs, mine]) {
                verify(Tree.loaded(r, "MessageAvatar"));
                compare(two.find(Tree.loaded(r, "MessageAuthorHeader"), "MessageAuthorName").text, "ann");
                compare(Tree.loaded(r, "MessageBodyPart").text, "hello ben");
                compare(Tree.loaded(r, "MessageBodyPart").textFormat, Text.PlainText);
                verify(!Tree.loaded(r, "MentionBar"));
            }
            verify(Tree.loaded(mine, "OwnMessageBar"));
            verify(!Tree.loaded(theirs, "OwnMessageBar"));
            compare(String(two.find(Tree.loaded(mine, "MessageAuthorHeader"), "MessageAuthorName").color), String(Theme.accent));

            // The second of the run: no avatar or author line, the time only under the pointer.
            const next = wait_row(two.second, "are you there?");
            verify(!Tree.loaded(next, "MessageAvatar"));
            verify(!Tree.loaded(next, "MessageAuthorHeader"));
            const time = Tree.loaded(next, "MessageCompactTime");
            verify(time);
            compare(time.opacity, 0);
            // Unseen, the time draws nothing, and assistive technology still reads it.
            const time_text = two.find(time, "MessageCompactTimeText");
            verify(next.time.length > 0);
            compare(time_text.text, "");
            compare(time_text.Accessible.name, next.time);
            mouseMove(next, next.width / 2, 6);
            tryCompare(time, "opacity", 1);
            compare(time_text.text, next.time);
            verify(time_text.contentWidth > 0);
            // Away again, it is blank once it has faded out.
            mouseMove(two.second.contentItem, 2, 2);
            tryCompare(time, "opacity", 0);
            compare(time_text.text, "");
            compare(time_text.Accessible.name, next.time);

            // The list opens with the day's separator, whose hover opens no bar.
            const day = rows(two.second).filter(r => r.is_system)[0];
            verify(day);
            compare(Tree.loaded(day, "DaySeparator").text, "Today");
            mouseMove(day, day.width / 2, 10);
            tryVerify(() => day.lit);
            verify(!Tree.loaded(day, "MessageActionBar"));
        }

        function test_a_mention_marks_the_row_in_amber_for_the_one_mentioned() {
            send(harness.bridge, "hey @ben, look at this");
            const theirs = wait_row(two.second, "hey @ben, look at this");
            tryVerify(() => Tree.loaded(theirs, "MentionBar") !== null, 10000, "ben's row carries the mention bar");
            verify(!Tree.loaded(theirs, "OwnMessageBar"));
            // The bridge writes the age in lower case.
            compare(Tree.loaded(theirs, "MessagePingedLine").text, "pinged just now");
            tryCompare(Tree.find(theirs, "MessageRowTint"), "color", Qt.rgba(0xF0 / 255, 0xB2 / 255, 0x32 / 255, 0x1A / 255));
            // The writer's own row keeps its violet mark and shows no ping.
            const mine = wait_row(two.first, "hey @ben, look at this");
            verify(Tree.loaded(mine, "OwnMessageBar"));
            verify(!Tree.loaded(mine, "MentionBar"));
            verify(!Tree.loaded(mine, "MessagePingedLine"));
        }

        // The caption's words are lower case; a date keeps its month's capital.
        function test_an_old_mention_names_its_date_as_written() {
            const day = 24 * 3600 * 1000;
            harness.add_old_message(test.group, "ann", "@ben two hours back", 2 * 3600 * 1000);
            harness.add_old_message(test.group, "ann", "@ben ten days back", 10 * day);
            const hours = wait_row(two.second, "@ben two hours back");
            tryCompare(Tree.loaded(hours, "MessagePingedLine"), "text", "pinged 2h ago");
            const old = wait_row(two.second, "@ben ten days back");
            const when = new Date(Date.now() - 10 * day);
            const date = when.toLocaleDateString(Qt.locale("C"), "MMM d");
            tryCompare(Tree.loaded(old, "MessagePingedLine"), "text", "pinged " + date);
            verify(/^pinged [A-Z][a-z]{2} \d{1,2}$/.test(Tree.loaded(old, "MessagePingedLine").text));
        }

        function test_a_row_at_rest_looks_as_the_list_behind_it_and_its_action_bar_shows_over_the_next_row() {
            for (const text of ["one line", "a second line", "a third line"]) send(harness.bridge, text);
            const r = wait_row(two.second, "a second line");
            const next = wait_row(two.second, "a third line");
            const list = Tree.find(two.second.contentItem, "MessageList");
            // Away from the pointer a row is painted in the list's own colour: nothing of it shows.
            mouseMove(two.second.contentItem, 2, 2);
            const blank = next.mapToItem(null, next.width - 4, next.height / 2);
            tryCompare(Tree.find(next, "MessageRowTint"), "color", Theme.transparent);
            compare(harness.pixel(two.second, blank.x, blank.y).toString(), String(list.row_ground));
            // The bar of a short row reaches over the row below, which is drawn after it: the
            // bar's panel shows there, not the next row's ground.
            const bar = open_bar(r);
            const panel = Tree.find(bar, "MessageActionPanel");
            const inside = panel.mapToItem(null, panel.width - 3, panel.height - 4);
            verify(inside.y > r.mapToItem(null, 0, r.height).y, "the bar reaches into the next row");
            tryVerify(() => harness.pixel(two.second, inside.x, inside.y).toString() === String(Theme.floating), 10000,
                      "the bar's panel shows over the next row");
        }

        // A direct conversation's messages offer no Reply (its quote could not travel with them),
        // and its banner never opens there; the group's keep it.
        function test_a_direct_conversation_offers_no_reply() {
            two.open_direct();
            const a = harness.bridge;
            const direct = a.conversation.chat_conversation_id;
            harness.add_old_message(direct, "ben", "a plain word", 0);
            const r = wait_row(two.first, "a plain word");
            const bar = open_bar(r);
            verify(Tree.loaded(bar, "MenuCopyItem") !== null);
            compare(Tree.loaded(bar, "MenuReplyItem"), null);
            a.conversation.reply_to_message(r.message_id, "ben", "a plain word");
            wait(200);
            verify(!a.conversation.composer_replying, "no reply banner in a direct conversation");
        }

        function test_the_action_bar_stays_while_the_pointer_moves_onto_it_and_goes_after_it_left() {
            send(harness.bridge, "hover me");
            const r = wait_row(two.second, "hover me");
            const bar = open_bar(r);
            // Another's message: the quick reactions, Reply, Copy and Report, in this order.
            const names = ["ReactionPicker", "MenuReplyItem", "MenuCopyItem", "MenuEditItem", "MenuDeleteItem",
                           "MenuDeleteForeverItem", "MenuReportItem", "ReportMenuTitle", "ReportCancelItem"];
            compare(names.filter(n => Tree.loaded(bar, n) !== null),
                    ["ReactionPicker", "MenuReplyItem", "MenuCopyItem", "MenuReportItem"]);
            // 16 from the row's right edge.
            const panel = two.find(bar, "MessageActionPanel");
            compare(Math.round(panel.mapToItem(r, panel.width, 0).x), Math.round(r.width - 16));

            // Onto the bar: the row's departure does not close it.
            mouseMove(entry(r, "MenuCopyItem"), 5, 5);
            verify(Tree.loaded(r, "MessageActionBar") !== null);
            tryVerify(() => entry(r, "MenuCopyItem").hovered);
            // Away from both: still there at once, gone a moment later.
            mouseMove(two.second.contentItem, 2, 2);
            verify(Tree.loaded(r, "MessageActionBar") !== null);
            tryVerify(() => Tree.loaded(r, "MessageActionBar") === null, 10000, "the bar closes");

            // Onto the bar's edge, then onto an entry: the entry takes the panel's hover, and the
            // bar stays for as long as the pointer is on it, on the first row of a run and on the
            // next.
            send(harness.bridge, "and me");
            for (const row of [r, wait_row(two.second, "and me")]) {
                const again = open_bar(row);
                mouseMove(again, again.width - 2, 2);
                mouseMove(entry(row, "MenuCopyItem"), 5, 5);
                tryVerify(() => !row.closing, 5000, "the departure's closing has run out");
                verify(Tree.loaded(row, "MessageActionBar") !== null, "the bar stays under the pointer");
                // Straight off the bar and out of the row: it goes.
                const out = row.mapToItem(two.second.contentItem, row.width / 2, -60);
                mouseMove(two.second.contentItem, out.x, out.y);
                tryVerify(() => Tree.loaded(row, "MessageActionBar") === null, 10000, "the bar closes");
            }

            // The author's own message offers Edit and Delete instead of Report.
            const own = wait_row(two.first, "hover me");
            const own_bar = open_bar(own);
            compare(names.filter(n => Tree.loaded(own_bar, n) !== null),
                    ["ReactionPicker", "MenuReplyItem", "MenuCopyItem", "MenuEditItem", "MenuDeleteItem"]);
        }

        // Each entry of the own message's bar hands the message to the state as its action says.
        function test_the_entries_of_an_own_message_act_on_it() {
            send(harness.bridge, "my words");
            const b = harness.bridge;
            const cases = [
                {entry: "MenuCopyItem", done: () => b.toast_text === "Copied to clipboard"},
                {entry: "MenuReplyItem", done: () => b.conversation.composer_replying && b.conversation.composer_reply_line.indexOf("my words") >= 0},
                {entry: "MenuEditItem", done: () => b.conversation.composer_editing && b.conversation.composer_text === "my words"},
            ];
            for (const c of cases) {
                const r = wait_row(two.first, "my words");
                open_bar(r);
                mouseClick(entry(r, c.entry));
                tryVerify(c.done, 10000, c.entry);
            }
        }

        function test_a_reply_quotes_the_message_on_both_sides() {
            send(harness.bridge, "lunch at noon?");
            const r = wait_row(two.second, "lunch at noon?");
            open_bar(r);
            mouseClick(entry(r, "MenuReplyItem"));
            tryVerify(() => harness.second_bridge.conversation.composer_replying, 10000, "ben replies");
            send(harness.second_bridge, "sure");
            for (const w of [two.first, two.second]) {
                const reply = wait_row(w, "sure");
                tryVerify(() => Tree.loaded(reply, "MessageReplyQuote") !== null, 10000);
                compare(Tree.loaded(reply, "MessageReplyQuote").text, "↩ ann: lunch at noon?");
            }
        }

        function test_a_quick_reaction_shows_on_both_sides_and_its_chip_takes_it_back() {
            send(harness.bridge, "react to me");
            const r = wait_row(two.second, "react to me");
            open_bar(r);
            const thumbs = two.find_all(Tree.loaded(r, "MessageActionBar"), "QuickReactionButton").filter(b => b.emoji === "👍")[0];
            verify(thumbs, "the quick reactions offer 👍");
            mouseClick(thumbs);
            for (const w of [two.first, two.second]) {
                tryVerify(() => chips(row_with(w, "react to me")).length === 1, 10000, "the reaction shows");
                compare(chips(row_with(w, "react to me"))[0].label, "👍 1");
            }
            // Ben's own reaction is marked as his, not on Ann's side.
            verify(chips(row_with(two.second, "react to me"))[0].mine);
            verify(!chips(row_with(two.first, "react to me"))[0].mine);

            // Ben's chip takes it back on both sides.
            mouseClick(chips(row_with(two.second, "react to me"))[0]);
            for (const w of [two.first, two.second]) {
                tryVerify(() => Tree.loaded(row_with(w, "react to me"), "MessageReactionsPart") === null, 10000,
                          "the reaction is gone");
            }
        }

        // Whether two items' rectangles, in the window, overlap.
        function overlap(a, b) {
            const p = a.mapToItem(null, 0, 0), q = b.mapToItem(null, 0, 0);
            return p.x < q.x + b.width && q.x < p.x + a.width && p.y < q.y + b.height && q.y < p.y + a.height;
        }

        function test_a_report_with_a_reason_reaches_the_backend_and_closes_the_menu() {
            const spam = "buy cheap watches" + " and more cheap watches".repeat(12);
            send(harness.bridge, spam);
            const r = wait_row(two.second, spam);
            const text = Tree.loaded(r, "MessageBodyPart");
            open_bar(r);
            mouseClick(entry(r, "MenuReportItem"));
            tryVerify(() => Tree.loaded(Tree.loaded(r, "MessageActionBar"), "ReportMenuTitle") !== null, 10000, "the report menu opens");
            const bar = Tree.loaded(r, "MessageActionBar");
            // The reasons stand under the message, which stays readable while they are open.
            waitForRendering(two.second.contentItem);
            verify(!overlap(bar, text), "the report menu covers the message");
            verify(bar.mapToItem(r, 0, bar.height).y <= r.height, "the report menu runs past its row");
            harness.screenshot(two.second, "message-report-menu");
            for (const gone of ["MenuReplyItem", "MenuCopyItem", "MenuReportItem"]) verify(!Tree.loaded(bar, gone), gone);
            compare(two.find_all(bar, "ReportIllegalItem").length, 1);
            // It stays without the pointer.
            mouseMove(two.second.contentItem, 2, 2);
            tryVerify(() => !r.menu_open, 10000);
            verify(Tree.loaded(r, "MessageActionBar") !== null, "the report menu keeps the bar open");

            // "Illegal" is reported with its key, the message's text and id.
            mouseClick(two.find_all(Tree.loaded(r, "MessageActionBar"), "ReportIllegalItem")[0]);
            tryVerify(() => harness.reports().length === 1, 10000, "the report reaches the backend");
            const report = harness.reports()[0];
            compare(report.reason, "illegal_content");
            compare(report.message_body, spam);
            compare(report.message_id, r.message_id);
            compare(report.reporter_username, "ben");
            // The menu closes at once; the pointer on the bar keeps the ordinary actions.
            tryVerify(() => { const b = Tree.loaded(r, "MessageActionBar"); return !b || !Tree.loaded(b, "ReportMenuTitle"); }, 10000,
                      "the report menu closes");
        }

        function test_cancel_closes_the_report_menu_without_a_report() {
            send(harness.bridge, "just kidding");
            const r = wait_row(two.second, "just kidding");
            open_bar(r);
            mouseClick(entry(r, "MenuReportItem"));
            tryVerify(() => Tree.loaded(Tree.loaded(r, "MessageActionBar"), "ReportCancelItem") !== null, 10000);
            mouseClick(entry(r, "ReportCancelItem"));
            tryVerify(() => Tree.loaded(Tree.loaded(r, "MessageActionBar"), "MenuReportItem") !== null, 10000, "the actions return");
            compare(harness.reports().length, 0);
        }

        function test_a_deleted_message_shows_the_same_placeholder_on_both_sides() {
            send(harness.bridge, "oops wrong chat");
            wait_row(two.second, "oops wrong chat");
            const r = wait_row(two.first, "oops wrong chat");
            open_bar(r);
            mouseClick(entry(r, "MenuDeleteItem"));
            tryVerify(() => row_with(two.second, "oops wrong chat") === undefined, 10000, "gone for ben");
            // The backend keeps no text of a deleted message: its author and ben alike see its
            // author and "(deleted)" in red, and nothing to do with it: no bar.
            for (const w of [two.first, two.second]) {
                const kept = wait_row(w, "(deleted)");
                compare(Tree.loaded(kept, "MessageBodyPart").text, "(deleted)");
                compare(String(Tree.loaded(kept, "MessageBodyPart").color), String(Theme.danger));
                compare(two.find(Tree.loaded(kept, "MessageAuthorHeader"), "MessageAuthorName").text, "ann");
                mouseMove(kept, kept.width / 2, 8);
                tryVerify(() => kept.lit);
                verify(!Tree.loaded(kept, "MessageActionBar"));
            }
        }

        function test_an_image_attachment_is_shown_on_both_sides() {
            harness.add_image_message(test.group, "ann", 640, 320);
            for (const w of [two.first, two.second]) {
                // "[loading image...]" stands until the client has fetched and decoded the
                // picture; then the picture takes its place.
                tryVerify(() => rows(w).some(r => Tree.loaded(r, "ImageAttachmentPreview") !== null), 20000, "the picture shows");
                const r = rows(w).filter(r => Tree.loaded(r, "ImageAttachmentPreview") !== null)[0];
                verify(!Tree.loaded(r, "ImageLoadingText"));
                // A message of a picture alone has no body part.
                verify(!Tree.loaded(r, "MessageBodyPart"));
                verify(Tree.loaded(r, "MessageAvatar"));
            }
        }

        function test_a_busy_conversation() {
            send(harness.bridge, "morning! who's up for the hike on saturday?");
            send(harness.second_bridge, "me, if the weather holds");
            send(harness.second_bridge, "I can drive, the car has room for four");
            send(harness.bridge, "perfect, I'll bring snacks");
            const r = wait_row(two.second, "perfect, I'll bring snacks");
            open_bar(r);
            mouseClick(two.find_all(Tree.loaded(r, "MessageActionBar"), "QuickReactionButton")[0]);
            tryVerify(() => chips(row_with(two.first, "perfect, I'll bring snacks")).length === 1, 10000);
            wait_row(two.first, "I can drive, the car has room for four");
            const hovered = row_with(two.first, "me, if the weather holds");
            open_bar(hovered);
            waitForRendering(two.first.contentItem);
            harness.screenshot(two.first, "conversation-busy");
        }
    }
}
