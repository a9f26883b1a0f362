import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// A long history read from the newest message back to the first, in the real window against the
// real core and the loopback backend: each time the list reaches its top the page before comes,
// a line says so while it loads, the rows the user reads stay where they are, and the first
// message ends it with "Beginning of the conversation".
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "MessageHistory"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }

        function open_group(count) {
            harness.add_friends("reader", "ada");
            const group = harness.add_group("Archive", ["reader", "ada"]);
            harness.add_messages(group, "ada", count, "history ");
            ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_input1_changed("reader");
            b.auth_input2_changed("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => harness.row_values(b.home.conversations, "id").indexOf(group) >= 0, 10000, "the group is listed");
            b.home.open_conversation(group);
            tryVerify(() => ui.shown("ConversationView"), 10000);
            tryVerify(() => bodies().indexOf("history " + (count - 1)) >= 0, 10000, "the newest page arrives");
            tryVerify(() => list().atYEnd && !list().moving, 10000, "the newest message is in view");
            wait(200);
            return group;
        }

        function bodies() { return harness.row_values(harness.bridge.conversation.messages, "body").filter(b => b.startsWith("history ")); }
        function list() { return ui.part("MessageList"); }
        function top_line() { return Tree.find(list(), "MessageHistoryTopText").text; }
        // The row in the middle of the list and where it sits in it.
        function middle_row() {
            const l = list();
            const rows = Tree.find_all(l, "MessageListRow").filter(r => r.visible && r.body.startsWith("history "));
            for (const r of rows) {
                const y = r.mapToItem(l, 0, 0).y;
                if (y <= l.height / 2 && y + r.height > l.height / 2) return {body: r.body, y: y};
            }
            return null;
        }
        // The wheel, notch by notch, until the list is at its top.
        function wheel_to_top() {
            const l = list();
            tryVerify(() => {
                if (!l.atYBeginning) mouseWheel(l, l.width / 2, l.height / 2, 0, 360);
                return l.atYBeginning && !l.moving;
            }, 20000, "the list reaches its top");
        }

        function test_scrolling_up_reads_a_thousand_messages_back_to_the_first() {
            open_group(1000);
            const b = harness.bridge;
            compare(bodies().length, 100);
            verify(top_line() !== "Beginning of the conversation");

            // The first older page is held a while: the line shows, and what the user reads
            // stays in place when the rows come above it.
            harness.hold("GET", "/conversations/{}/messages", 1500);
            wheel_to_top();
            tryCompare(b.conversation, "older_messages_loading", true, 5000);
            compare(top_line(), "Loading older messages…");
            const before = middle_row();
            verify(before !== null, "a row in the middle of the list");
            // 99 new: the page holds the oldest shown row again, its millisecond being asked for too.
            tryVerify(() => bodies().length === 199, 10000, "the older page comes above");
            harness.clear_answers();
            tryVerify(() => !list().moving, 5000);
            wait(100);
            const after = middle_row();
            verify(after !== null);
            compare(after.body, before.body);
            verify(Math.abs(after.y - before.y) <= 2, "the row read moved from " + before.y + " to " + after.y);
            verify(!list().atYBeginning);

            // And so on to the first message: then nothing more is asked for.
            for (let page = 0; page < 12 && top_line() !== "Beginning of the conversation"; ++page) {
                wheel_to_top();
                tryVerify(() => !b.conversation.older_messages_loading, 10000);
                wait(50);
            }
            tryCompare(b.conversation, "history_start_shown", true, 10000);
            compare(top_line(), "Beginning of the conversation");
            const all = bodies();
            compare(all.length, 1000);
            compare(all[0], "history 0");
            compare(all[999], "history 999");
            for (let i = 0; i < all.length; ++i) if (all[i] !== "history " + i) fail("row " + i + " is " + all[i]);
            wheel_to_top();
            const first = Tree.find_all(list(), "MessageListRow").filter(r => r.visible && r.body === "history 0");
            compare(first.length, 1, "the first message is in view at the top");
            const asked = harness.request_log().filter(r => r.indexOf("before=") >= 0).length;
            wait(300);
            compare(harness.request_log().filter(r => r.indexOf("before=") >= 0).length, asked);
        }
    }
}
