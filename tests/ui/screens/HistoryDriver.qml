import QtQuick
import QtTest
import "../tree.js" as Tree

// A conversation's history as the reader sees it in the real window: the conversation opened
// at its newest page, the rows the message list draws, and the older pages asked for.
QtObject {
    required property TestCase test
    required property ScreenDriver ui
    //! The window to open (a Component of Main) and the item it is made under.
    required property Component window
    required property Item window_parent

    //! A group of the reader and ada with `count` messages of ada's ("history 0" the first),
    //! opened at its newest page; gives its id.
    function open_group(count) {
        harness.add_friends("reader", "ada");
        const group = harness.add_group("Archive", ["reader", "ada"]);
        harness.add_messages(group, "ada", count, "history ");
        return open_signed_in(group, "history " + (count - 1));
    }
    //! Signs the reader in and opens `group`, whose newest message is `newest`.
    function open_signed_in(group, newest) {
        ui.open(window, window_parent);
        const b = harness.bridge;
        b.auth_username_edited("reader");
        b.auth_password_edited("secret-pass-1");
        b.submit_auth_form();
        test.tryCompare(b, "app_screen", 2, 10000);
        test.tryVerify(() => harness.row_values(b.home.conversations, "id").indexOf(group) >= 0, 10000, "the group is listed");
        b.home.open_conversation(group);
        test.tryVerify(() => ui.shown("ConversationView"), 10000);
        test.tryVerify(() => harness.row_values(b.conversation.messages, "body").indexOf(newest) >= 0, 10000,
                       "the newest page arrives");
        test.tryVerify(() => list().atYEnd && !list().moving, 10000, "the newest message is in view");
        test.wait(200);
        return group;
    }

    function all_bodies() { return harness.row_values(harness.bridge.conversation.messages, "body"); }
    function bodies() { return all_bodies().filter(b => b.startsWith("history ")); }
    function older_pages() { return harness.request_log().filter(r => r.indexOf("before=") >= 0); }
    function older_pages_asked() { return older_pages().length; }
    function list() { return ui.part("MessageList"); }
    function top_line() { return Tree.find(list(), "MessageHistoryTopText").text; }
    //! The rows the list draws, top to bottom. A row kept for reuse stays `visible` but is not
    //! drawn: the list no longer holds it for its index.
    function drawn_rows() {
        const l = list();
        const rows = Tree.find_all(l, "MessageListRow").filter(r => r.visible && r.model && l.itemAtIndex(r.model.index) === r);
        rows.sort((a, b) => a.y - b.y);
        return rows;
    }
    //! The drawn rows that stand at least partly inside the list's view.
    function rows_in_view() {
        const l = list();
        return drawn_rows().filter(r => r.mapToItem(l, 0, 0).y < l.height && r.mapToItem(l, 0, r.height).y > 0);
    }
    //! Fails unless the model holds the `count` messages, each once, oldest first.
    function compare_all_in_order(count) {
        const all = bodies();
        test.compare(all.length, count);
        for (let i = 0; i < all.length; ++i) if (all[i] !== "history " + i) test.fail("row " + i + " is " + all[i]);
    }
}
