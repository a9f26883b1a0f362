import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The window's icon shows the unread picture while a direct message waits to be read, and the
// normal one again once the user has read it.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "WindowIcon"
        when: windowShown

        function init() { harness.restart(); }

        function test_the_icon_shows_unread_until_the_message_is_read() {
            for (const name of ["icon_owner", "ada"])
                harness.add_user(name, "secret-pass-1", name + "@example.org", true);
            harness.befriend("icon_owner", "ada");
            const w = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            harness.follow_unread_icon(w);
            const b = harness.bridge;
            tryCompare(b, "connection_status", "Connected to server");
            b.auth_input1_changed("icon_owner");
            b.auth_input2_changed("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            // Nothing unread: the window keeps the icon it has.
            compare(harness.window_icon(w), "");

            // Ada writes from another device of hers.
            const conversation = harness.backend_call("ada", "conversations:getOrCreateDirect",
                                                      {friendUserId: harness.user_id("icon_owner")});
            verify(conversation !== "");
            harness.backend_call("ada", "messages:send", {conversationId: conversation, body: "are you there?"});
            tryVerify(() => harness.window_icon(w) === "unread", 10000, "the icon shows unread");
            waitForRendering(w.contentItem);

            // Reading it brings the normal picture back.
            const home = Tree.find(w.contentItem, "HomeView").item;
            tryVerify(() => Tree.find_all(home, "ConversationRow").length === 1, 10000);
            const row = Tree.find_all(home, "ConversationRow")[0];
            waitForRendering(row);
            mouseClick(row);
            tryVerify(() => Tree.find(home, "ConversationView").active, 10000);
            tryVerify(() => harness.window_icon(w) === "normal", 10000, "the icon shows read");
        }
    }
}
