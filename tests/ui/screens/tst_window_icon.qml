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
            b.auth_username_edited("icon_owner");
            b.auth_password_edited("secret-pass-1");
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

        // The conversation left open behind the Friends or Requests panel is not on screen: what
        // arrives there waits, badge and icon, until the user is back on it.
        function test_a_message_behind_the_friends_panel_stays_unread() {
            for (const name of ["icon_owner", "ada", "cy"])
                harness.add_user(name, "secret-pass-1", name + "@example.org", true);
            harness.befriend("icon_owner", "ada");
            harness.befriend("icon_owner", "cy");
            const w = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            harness.follow_unread_icon(w);
            const b = harness.bridge;
            tryCompare(b, "connection_status", "Connected to server");
            b.auth_username_edited("icon_owner");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            const owner = harness.user_id("icon_owner");
            const ada = harness.backend_call("ada", "conversations:getOrCreateDirect", {friendUserId: owner});
            harness.backend_call("ada", "messages:send", {conversationId: ada, body: "first"});
            const home = Tree.find(w.contentItem, "HomeView").item;
            tryVerify(() => Tree.find_all(home, "ConversationRow").length === 1, 10000);
            const row = Tree.find_all(home, "ConversationRow")[0];
            waitForRendering(row);
            mouseClick(row);
            tryVerify(() => Tree.find(home, "ConversationView").active, 10000);
            tryVerify(() => harness.window_icon(w) === "normal", 10000, "the icon shows read");
            const read_path = "/conversations/" + ada + "/read";

            for (const panel of [{button: "RailFriendsButton", part: "FriendsPanel"},
                                 {button: "RailRequestsButton", part: "FriendRequestsPanel"}]) {
                mouseClick(Tree.find(home, panel.button));
                tryVerify(() => Tree.part(home, panel.part) !== null, 10000, panel.part);
                const reads = harness.requests_to("PATCH", read_path);
                harness.backend_call("ada", "messages:send", {conversationId: ada, body: "behind " + panel.part});
                tryVerify(() => harness.window_icon(w) === "unread", 10000, "the icon shows unread");
                const badge = Tree.part(Tree.find(home, "RailHomeButton"), "CountBadge");
                tryVerify(() => badge !== null && Tree.part(Tree.find(home, "RailHomeButton"), "CountBadge").text === "1",
                          10000, "the Home button counts it");
                // Another conversation's message comes after it: the first is still unread.
                const cy = harness.backend_call("cy", "conversations:getOrCreateDirect", {friendUserId: owner});
                harness.backend_call("cy", "messages:send", {conversationId: cy, body: "me too"});
                tryVerify(() => Tree.part(Tree.find(home, "RailHomeButton"), "CountBadge").text === "2", 10000,
                          "both wait to be read");
                compare(harness.requests_to("PATCH", read_path), reads);
                compare(harness.window_icon(w), "unread");

                // Back on the direct messages, the open conversation is read; Cy's still waits.
                mouseClick(Tree.find(home, "RailHomeButton"));
                tryVerify(() => harness.requests_to("PATCH", read_path) > reads, 10000, "the open one is marked read");
                tryVerify(() => Tree.part(Tree.find(home, "RailHomeButton"), "CountBadge").text === "1", 10000);
                // Cy's is read by opening it, and Ada's opened again for the next panel.
                const rows = Tree.find_all(home, "ConversationRow");
                const cy_row = rows.find(r => r.row_title === "cy");
                mouseClick(cy_row);
                tryVerify(() => harness.window_icon(w) === "normal", 10000, "everything is read");
                mouseClick(Tree.find_all(home, "ConversationRow").find(r => r.row_title === "ada"));
                tryCompare(b.conversation, "chat_title", "ada", 10000);
                tryVerify(() => Tree.part(Tree.find(home, "RailHomeButton"), "CountBadge") === null, 10000);
            }
        }
    }
}
