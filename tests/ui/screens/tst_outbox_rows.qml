import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// A direct message whose copy the server refuses for good (its account muted) stays in the
// sender's chat with the server's words under it and Retry and Remove beside them, each reached
// by the keyboard under its own name; Retry, once the server takes copies again, stores it and
// the mark goes. Two real clients whose live link comes up through the harness's relay.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "OutboxRows"
        when: windowShown
        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two_linked(); }

        function row_of(b, body) {
            const bodies = harness.row_values(b.conversation.messages, "body");
            return bodies.lastIndexOf(body);
        }
        function value(b, body, role) {
            const at = row_of(b, body);
            return at < 0 ? undefined : harness.row_values(b.conversation.messages, role)[at];
        }

        function test_a_refused_copy_is_marked_with_the_servers_words_and_retried_from_its_row() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            two.open_direct();
            tryVerify(() => a.conversation.chat_link_ready && b.conversation.chat_link_ready, 60000, "the live link comes up");
            const direct = a.conversation.chat_conversation_id;
            harness.answer("POST", "/conversations/{}/messages", 403, '{"error":"Your account is muted"}');
            two.send(a, "held back");
            tryVerify(() => value(a, "held back", "outbox_mark") === "Not stored: the server said \u201cYour account is muted\u201d",
                      10000, "the row says the server's words: " + value(a, "held back", "outbox_mark"));
            verify(value(a, "held back", "outbox_refused"));
            tryVerify(() => harness.row_values(b.conversation.messages, "body").indexOf("held back") >= 0, 10000,
                      "ben has it over the link");
            waitForRendering(two.first.contentItem);
            const retry = two.part(two.first, "OutboxRetryButton");
            const remove = two.part(two.first, "OutboxRemoveButton");
            verify(retry && retry.visible && remove && remove.visible, "Retry and Remove show on the row");
            compare(harness.accessible_text(retry, "name"), "Retry storing this message");
            compare(harness.accessible_text(remove, "name"), "Remove this message");
            two.activate(two.first);
            retry.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => retry.activeFocus);
            harness.key_click(two.first, Qt.Key_Tab);
            tryVerify(() => remove.activeFocus, 5000, "Tab moves from Retry to Remove");
            retry.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => retry.activeFocus);

            // The server takes copies again; Retry from the keyboard stores it, and the mark goes.
            harness.clear_answers();
            compare(harness.stored_messages(direct), 0);
            harness.key_click(two.first, Qt.Key_Space);
            tryVerify(() => harness.stored_messages(direct) === 1, 10000, "the copy is stored");
            tryVerify(() => value(a, "held back", "outbox_mark") === "", 10000, "the mark goes");
            compare(harness.row_values(a.conversation.messages, "body").filter(t => t === "held back").length, 1);

            // A client must not end under a connected link: ann's sign-out ends hers first.
            a.user_settings.settings_sign_out();
            tryCompare(a, "app_screen", 0, 10000);
            tryVerify(() => !b.conversation.chat_link_ready, 60000, "ben's side sees the link closed");
            b.user_settings.settings_sign_out();
            tryCompare(b, "app_screen", 0, 10000);
        }
    }
}
