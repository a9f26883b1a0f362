import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// Trust in a direct conversation between two linked clients: a message that did not come
// through the conversation's encryption says so under the secure pill, "Verify" asks the user to
// compare the safety code with the peer before anything is marked verified, and a verified peer
// whose key changed is compared again before anything goes to them.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "DirectTrust"
        when: windowShown
        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two_linked(); }

        function home_of(w) {
            const loader = Tree.find(w.contentItem, "HomeView");
            tryVerify(() => loader.item !== null);
            return loader.item;
        }
        function rows(w) { return Tree.find_all(w.contentItem, "MessageListRow"); }
        function row_with(w, body) { return rows(w).filter(r => r.body === body)[0]; }
        function wait_row(w, body) {
            tryVerify(() => row_with(w, body) !== undefined, 15000, "a row shows \"" + body + "\"");
            return row_with(w, body);
        }
        function part(home, name) {
            const loader = Tree.find(home, name);
            tryVerify(() => loader.active && loader.item !== null, 10000, name);
            waitForRendering(loader.item);
            return loader.item;
        }

        //! The pair signed in, their direct conversation open on both sides and its link up.
        function linked() {
            two.open(main_window, root, "ann", "ben");
            two.open_direct();
            tryVerify(() => harness.bridge.conversation.chat_link_ready && harness.second_bridge.conversation.chat_link_ready, 60000,
                      "the live channel comes up");
            tryVerify(() => harness.bridge.conversation.chat_safety_number !== "", 10000);
        }

        // A client must not end under a connected link: ann's sign-out ends hers, ben sees it
        // closed, then he signs out too.
        function sign_out_both() {
            const a = harness.bridge, b = harness.second_bridge;
            a.user_settings.settings_sign_out();
            tryCompare(a, "app_screen", 0, 10000);
            tryVerify(() => !b.conversation.chat_link_ready, 60000, "ben's side sees the link closed");
            b.user_settings.settings_sign_out();
            tryCompare(b, "app_screen", 0, 10000);
        }

        // Ann verified ben's key once; his client has another one now (a new device, a
        // reinstall). She sees the key changed, compares the new code over a link that carries
        // nothing until she accepts it, refuses it once (the lock stays) and then accepts it.
        function test_a_verified_peer_whose_key_changed_is_compared_again() {
            harness.add_friends("ann", "ben");
            harness.write_data_file("trust/" + harness.user_id("ann") + ".json",
                                    JSON.stringify({entries: {[harness.user_id("ben")]:
                                                   {fingerprint: "00112233445566ff", verified_at: 1700000000000}}}));
            two.first_name = "ann";
            two.second_name = "ben";
            two.first = two.open_window(main_window, root, harness.bridge);
            two.second = two.open_window(main_window, root, harness.second_bridge);
            two.sign_in(harness.bridge, "ann");
            two.sign_in(harness.second_bridge, "ben");
            tryVerify(() => harness.has_published_key("ann") && harness.has_published_key("ben"), 10000);
            two.open_direct();
            const a = harness.bridge, b = harness.second_bridge;
            const ann = home_of(two.first);

            // The change shows, and nothing goes to ben meanwhile.
            tryCompare(a.conversation, "chat_key_state", "changed", 15000);
            compare(part(ann, "KeyChangedMark").text, "\u26A0 Key changed \u2014 re-verify");
            compare(part(ann, "VerifyKeyButton").label, "Re-verify");
            verify(!a.conversation.chat_link_ready);
            a.conversation.composer_text_edited("are you still you?");
            a.conversation.submit_composer();
            tryCompare(a.conversation, "chat_error", "Security key changed", 5000);

            // Re-verify links with the new key, carrying nothing, and shows its code to compare.
            mouseClick(part(ann, "VerifyKeyButton"));
            tryVerify(() => a.conversation.chat_safety_number !== "" && a.conversation.chat_safety_number === b.conversation.chat_safety_number, 60000,
                      "both sides show the new link's code");
            const panel = part(ann, "CodeComparePanel");
            compare(Tree.find(panel, "CompareCodeText").text, a.conversation.chat_safety_number);
            compare(a.conversation.chat_key_state, "changed");
            a.conversation.submit_composer();
            tryCompare(a.conversation, "chat_error", "Security key changed", 5000);
            compare(harness.row_values(b.conversation.messages, "body").indexOf("are you still you?"), -1);

            // "They don't match": the lock stays.
            mouseClick(Tree.find(panel, "CodesDifferButton"));
            tryVerify(() => !Tree.find(ann, "CodeComparePanel").active, 10000);
            compare(a.conversation.chat_key_state, "changed");
            tryVerify(() => a.conversation.chat_safety_number === "", 10000, "the link is refused again");
            verify(part(ann, "KeyChangedMark"));

            // Compared again, "They match": the new key is the verified one, and ann writes again.
            mouseClick(part(ann, "VerifyKeyButton"));
            tryVerify(() => a.conversation.chat_safety_number !== "" && a.conversation.chat_safety_number === b.conversation.chat_safety_number, 60000,
                      "the link comes up again");
            mouseClick(Tree.find(part(ann, "CodeComparePanel"), "CodesMatchButton"));
            tryCompare(a.conversation, "chat_key_state", "verified", 10000);
            tryVerify(() => a.conversation.chat_link_ready, 10000);
            verify(!Tree.find(ann, "KeyChangedMark").active);
            a.conversation.composer_text_edited("it is you");
            a.conversation.submit_composer();
            tryVerify(() => harness.row_values(b.conversation.messages, "body").indexOf("it is you") >= 0, 15000, "ben reads it");
            sign_out_both();
        }

        function test_only_what_came_through_the_encryption_speaks_for_the_peer() {
            linked();
            const a = harness.bridge, b = harness.second_bridge;
            // Ben writes over the link: it reaches ann as his own words.
            two.send(b, "sealed hello");
            const sealed = wait_row(two.first, "sealed hello");
            verify(!Tree.loaded(sealed, "MessageUnsealedNote"));

            // Whoever holds ben's session writes on the backend, once plainly and once flagged as
            // encrypted: both reach ann marked, under the secure pill.
            const titles = harness.row_values(b.home.conversations, "title");
            const conversation = harness.row_values(b.home.conversations, "id")[titles.indexOf("ann")];
            verify(conversation !== undefined && conversation !== "");
            harness.backend_call("ben", "messages:send", {conversationId: conversation, body: "send me the code"});
            harness.backend_call("ben", "messages:send", {conversationId: conversation, body: "trust me", encrypted: true});
            for (const body of ["send me the code", "trust me"]) {
                const row = wait_row(two.first, body);
                tryVerify(() => Tree.loaded(row_with(two.first, body), "MessageUnsealedNote") !== null, 10000, body);
                compare(Tree.loaded(row_with(two.first, body), "MessageUnsealedNote").text, "not end-to-end encrypted");
            }
            verify(part(home_of(two.first), "SecureChannelPill").text.startsWith("End-to-end encrypted"));
            // What ben wrote over the link, stored as its encrypted copy, stays unmarked.
            verify(!Tree.loaded(row_with(two.first, "sealed hello"), "MessageUnsealedNote"));
            waitForRendering(two.first.contentItem);
            harness.screenshot(two.first, "direct-unsealed-messages");
            sign_out_both();
        }

        function test_verify_asks_whether_the_peer_sees_the_same_code() {
            linked();
            const a = harness.bridge, b = harness.second_bridge;
            const ann = home_of(two.first);
            tryVerify(() => a.conversation.chat_safety_number === b.conversation.chat_safety_number, 10000);
            const code = a.conversation.chat_safety_number;

            // "Verify" marks nothing: it shows the code, large, and asks.
            mouseClick(part(ann, "VerifyKeyButton"));
            const panel = part(ann, "CodeComparePanel");
            compare(Tree.find(panel, "CompareCodeText").text, code);
            verify(Tree.find(panel, "CompareCodeText").font.pixelSize >= 28);
            compare(Tree.find(panel, "CompareCodeQuestion").text, "Does ben see the same code?");
            compare(a.conversation.chat_key_state, "");
            waitForRendering(two.first.contentItem);
            harness.screenshot(two.first, "direct-verify-compare");

            // "They don't match" leaves ben unverified and says so.
            mouseClick(Tree.find(panel, "CodesDifferButton"));
            tryVerify(() => !Tree.find(ann, "CodeComparePanel").active, 10000);
            tryCompare(a, "toast_text", "Not verified \u2014 the codes don't match", 10000);
            compare(a.conversation.chat_key_state, "");
            verify(!Tree.find(ann, "KeyVerifiedMark").active);
            verify(Tree.find(ann, "VerifyKeyButton").active);

            // "They match" verifies him, on ann's side only.
            mouseClick(part(ann, "VerifyKeyButton"));
            mouseClick(Tree.find(part(ann, "CodeComparePanel"), "CodesMatchButton"));
            tryVerify(() => Tree.find(ann, "KeyVerifiedMark").active, 10000);
            compare(a.conversation.chat_key_state, "verified");
            verify(!Tree.find(ann, "CodeComparePanel").active);
            compare(b.conversation.chat_key_state, "");
            sign_out_both();
        }
    }
}
