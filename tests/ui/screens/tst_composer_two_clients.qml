import QtQuick
import QtTest
import Quorvane

// The composer between two signed-in friends in a group, each on a client of their own: the
// typing line on the other side, and a mention of the other picked from the popup that reaches
// the other side in the sent message.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ComposerTwoClients"
        when: windowShown

        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two(); }

        function focus_input(w) {
            two.activate(w);
            tryVerify(() => {
                const input = two.part(w, "ComposerInput");
                if (input && !input.activeFocus) mouseClick(input);
                return input && input.activeFocus;
            }, 5000, "the composer takes the focus");
        }

        function test_the_other_side_sees_the_typing_line_while_one_types() {
            two.open(main_window, root, "typist", "reader");
            two.open_group("Typing club");
            verify(!two.part(two.second, "TypingLine"));
            focus_input(two.first);
            harness.type_text(two.first, "hel");
            tryVerify(() => two.part(two.second, "TypingLine") !== null, 10000, "the reader sees the line");
            const line = two.part(two.second, "TypingLine");
            compare(two.find(line, "TypingText").text, "typist is typing\u2026");
            verify(!two.part(two.first, "TypingLine"), "nobody else types on the typist's side");
            waitForRendering(two.second.contentItem);
            harness.screenshot(two.second, "composer-typing-line");

            // Only the start of typing is sent: once the typist stops, the line runs out.
            for (let i = 0; i < 3; ++i)
                harness.key_click(two.first, Qt.Key_Backspace);
            tryCompare(harness.bridge.conversation, "composer_text", "");
            tryVerify(() => two.part(two.second, "TypingLine") === null, 10000, "the line goes");
        }

        // The line goes with the message it announced, not seconds later when the typing runs out.
        function test_the_typing_line_goes_when_the_typists_message_arrives() {
            two.open(main_window, root, "typist", "reader");
            two.open_group("Typing club");
            focus_input(two.first);
            harness.type_text(two.first, "on my way");
            tryVerify(() => two.part(two.second, "TypingLine") !== null, 10000, "the reader sees the line");
            harness.key_click(two.first, Qt.Key_Return);
            tryVerify(() => harness.row_values(harness.second_bridge.conversation.messages, "body").indexOf("on my way") >= 0,
                      10000, "the message reaches the reader");
            const arrived = Date.now();
            // The typing table would keep the name five seconds after the last typing frame.
            tryVerify(() => two.part(two.second, "TypingLine") === null, 10000, "the line goes");
            verify(Date.now() - arrived < 2500, "the line stayed " + (Date.now() - arrived) + " ms after the message");
            compare(harness.second_bridge.conversation.typing_line, "");
        }

        // Typing again once the name's time off the line has passed shows the line again. The
        // periods are short here: the name stays off for the table's tick and expiry after the
        // message (1.1 s; the client ships 6 s, as the case above runs them).
        function test_typing_again_after_the_message_shows_the_line_again() {
            harness.restart_two_with_typing(200, 100, 1000);
            two.open(main_window, root, "typist", "reader");
            two.open_group("Typing club");
            focus_input(two.first);
            harness.type_text(two.first, "on my way");
            tryVerify(() => two.part(two.second, "TypingLine") !== null, 10000, "the reader sees the line");
            harness.key_click(two.first, Qt.Key_Return);
            tryVerify(() => harness.row_values(harness.second_bridge.conversation.messages, "body").indexOf("on my way") >= 0,
                      10000, "the message reaches the reader");
            tryVerify(() => two.part(two.second, "TypingLine") === null, 10000, "the line goes");
            wait(1500);
            harness.type_text(two.first, "x");
            tryVerify(() => two.part(two.second, "TypingLine") !== null, 10000, "the line comes back");
        }

        function test_a_mention_picked_from_the_popup_reaches_the_other_side() {
            two.open(main_window, root, "caller", "callee");
            two.open_group("Mentions");
            focus_input(two.first);
            harness.type_text(two.first, "ping @cal");
            tryVerify(() => two.part(two.first, "MentionPopup") !== null, 10000);
            const rows = () => two.find_all(two.part(two.first, "MentionPopup"), "MentionRow");
            tryVerify(() => rows().length === 1 && rows()[0].name === "callee");
            harness.key_click(two.first, Qt.Key_Return);
            tryCompare(harness.bridge.conversation, "composer_text", "ping @callee ");
            tryVerify(() => two.part(two.first, "MentionPopup") === null);
            harness.key_click(two.first, Qt.Key_Return);
            tryVerify(() => harness.row_values(harness.second_bridge.conversation.messages, "body").indexOf("ping @callee") >= 0,
                      10000, "the message reaches the callee");
        }

        // The second opens the group while its key cannot be fetched: a message written then stays
        // in the composer with the line that asks to wait, and goes with the next Send once the
        // key has come. (A loaded machine delays the key so; a test that sends at once waits for it.)
        function test_a_message_written_before_the_key_came_is_kept_and_goes_once_it_is_there() {
            two.open(main_window, root, "keyholder", "latecomer");
            const a = harness.bridge, b = harness.second_bridge;
            a.home.toggle_group_create();
            a.home.group_name_changed("Late key");
            a.home.toggle_group_member(harness.user_id("latecomer"));
            a.home.create_group();
            tryVerify(() => a.conversation.chat_title === "Late key", 10000, "the group opens for its maker");
            two.send(a, "the key is made");

            harness.drop("GET", "/conversations/{}/key-packages");
            tryVerify(() => harness.row_values(b.home.conversations, "title").indexOf("Late key") >= 0, 10000);
            const titles = harness.row_values(b.home.conversations, "title");
            b.home.open_conversation(harness.row_values(b.home.conversations, "id")[titles.indexOf("Late key")]);
            tryVerify(() => b.conversation.chat_title === "Late key", 10000, "the latecomer opens the group");
            // Every line the composer shows, in order: a failed fetch may replace the first at once.
            const lines = [];
            const watch = () => lines.push(b.conversation.chat_error);
            b.conversation.chat_error_changed.connect(watch);
            b.conversation.composer_text_edited("written too early");
            b.conversation.submit_composer();
            tryVerify(() => lines.indexOf(two.key_not_ready) >= 0, 10000, "the composer asks to wait for the key");
            b.conversation.chat_error_changed.disconnect(watch);
            compare(b.conversation.composer_text, "written too early");

            harness.clear_answers();
            two.send(b, "written too early");
            tryVerify(() => harness.row_values(a.conversation.messages, "body").indexOf("written too early") >= 0, 10000,
                      "the message reaches the key holder once");
            compare(harness.row_values(a.conversation.messages, "body").filter(t => t === "written too early").length, 1);
        }
    }
}
