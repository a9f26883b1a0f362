import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The whole road a new user takes to a first conversation, by pointer and keyboard in two real
// windows on two clients of one loopback backend: noor signs up, finds mika by name, asks her to
// be friends; mika accepts on her client; noor opens their direct conversation and writes the
// first line over its live link. Nobody leaves the window on the way.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "FriendsEndToEnd"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }
        property TwoClients two: TwoClients { test: test }

        // The relay pairs the two, so their direct conversation's live link comes up.
        function init() { harness.restart_two_linked(); }

        function part(w, name) { return Tree.part(w.contentItem, name); }
        function rows(w, name) { return Tree.find_all(w.contentItem, name).filter(r => r.visible); }

        function click(item) {
            verify(item, "nothing to click");
            item.forceActiveFocus(Qt.TabFocusReason);
            waitForRendering(item);
            mouseClick(item);
        }

        function test_a_new_user_finds_someone_and_starts_a_conversation() {
            harness.add_user("mika", "secret-pass-1", "mika@example.org", true);
            const a = harness.bridge, b = harness.second_bridge;
            const wa = ui.open(main_window, root);
            const wb = two.open_window(main_window, root, b);
            two.sign_in(b, "mika");

            // Noor is new: she signs up and verifies her address in the window.
            two.activate(wa);
            ui.sign_up("noor", "secret-pass-9", "noor@example.org");
            tryVerify(() => ui.shown("GateCodeInput"), 10000);
            ui.type_into("GateCodeInput", harness.mailed_code("noor@example.org"));
            ui.click("VerifyButton");
            tryCompare(a, "app_screen", 2, 10000);

            // She has no friends yet; the Friends section says so and finds mika by name.
            ui.click("RailFriendsButton");
            tryVerify(() => ui.part("FriendsPanel") !== null);
            tryVerify(() => ui.part("NoFriendsText") !== null);
            const search = Tree.find(wa.contentItem, "PeopleSearchInput");
            tryVerify(() => {
                if (!search.activeFocus) mouseClick(search);
                return search.activeFocus;
            }, 5000, "the search takes the keyboard");
            harness.type_text(wa, "mi");
            tryVerify(() => rows(wa, "PeopleSearchRow").length === 1, 10000);
            const found = rows(wa, "PeopleSearchRow")[0];
            compare(found.display_name, "mika");
            compare(Tree.find(found, "SearchRowDetail").text, "@mika");
            click(Tree.loaded(found, "SearchAddButton"));
            tryCompare(a, "toast_text", "Friend request sent", 10000);

            // Mika sees the request arrive and accepts it.
            two.activate(wb);
            mouseClick(part(wb, "RailRequestsButton"));
            tryVerify(() => rows(wb, "IncomingRequestRow").length === 1, 10000);
            const request = rows(wb, "IncomingRequestRow")[0];
            compare(request.display_name, "noor");
            click(Tree.find(request, "RequestAcceptButton"));
            tryVerify(() => rows(wb, "IncomingRequestRow").length === 0, 10000);

            // Noor's friends list now holds mika, and "Message" opens their conversation here.
            two.activate(wa);
            tryVerify(() => rows(wa, "FriendRow").length === 1, 10000);
            const mika = rows(wa, "FriendRow")[0];
            compare(mika.name, "mika");
            verify(!ui.part("NoFriendsText"));
            click(Tree.find(mika, "FriendMessageButton"));
            tryVerify(() => ui.shown("ConversationView"), 10000);
            tryCompare(a.conversation, "chat_title", "mika", 10000);
            tryVerify(() => harness.row_values(a.home.conversations, "title").indexOf("mika") >= 0, 10000);
            compare(a.app_screen, 2);

            // Mika finds it among her direct messages and opens it; the live link comes up.
            two.activate(wb);
            mouseClick(part(wb, "RailHomeButton"));
            tryVerify(() => rows(wb, "ConversationRow").some(r => r.row_title === "noor"), 10000);
            click(rows(wb, "ConversationRow").filter(r => r.row_title === "noor")[0]);
            tryCompare(b.conversation, "chat_title", "noor", 10000);
            tryVerify(() => a.conversation.chat_link_ready && b.conversation.chat_link_ready, 60000, "the live link comes up");
            tryCompare(a.conversation, "composer_enabled", true, 10000);

            // Noor writes; mika reads it.
            two.activate(wa);
            const composer = part(wa, "ComposerInput");
            tryVerify(() => {
                if (!composer.activeFocus) mouseClick(composer);
                return composer.activeFocus;
            }, 5000, "the composer takes the keyboard");
            harness.type_text(wa, "hi mika, found you!");
            harness.key_click(wa, Qt.Key_Return);
            tryVerify(() => harness.row_values(b.conversation.messages, "body").indexOf("hi mika, found you!") >= 0, 20000,
                      "mika reads noor's first line");
            waitForRendering(wa.contentItem);
            harness.screenshot(wa, "friends-end-to-end");

            // Noor checks mika's key, which mika sees too; her friend row says so with its mark.
            click(part(wa, "VerifyKeyButton"));
            tryVerify(() => part(wa, "CodesMatchButton") !== null, 10000);
            click(part(wa, "CodesMatchButton"));
            tryCompare(a.conversation, "chat_key_state", "verified", 10000);
            mouseClick(part(wa, "RailFriendsButton"));
            tryVerify(() => rows(wa, "FriendRow").length === 1, 10000);
            tryVerify(() => Tree.loaded(rows(wa, "FriendRow")[0], "FriendVerifiedMark") !== null, 10000);
            verify(!Tree.loaded(rows(wa, "FriendRow")[0], "FriendKeyChangedMark"));

            // A client must not end under a connected link: noor's sign-out ends hers, mika sees
            // it closed, then she signs out too.
            a.user_settings.settings_sign_out();
            tryCompare(a, "app_screen", 0, 10000);
            tryVerify(() => !b.conversation.chat_link_ready, 60000, "mika's side sees the link closed");
            b.user_settings.settings_sign_out();
            tryCompare(b, "app_screen", 0, 10000);
        }
    }
}
