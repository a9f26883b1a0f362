import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// Where the user lands, in the real window against the real core and the loopback backend: a
// server made, joined by a pasted code or through a link (its invite or its custom address) opens; a link to a server one is in
// opens it without asking; a click on a notification opens the channel it tells of, in its own
// server, and a friend request's opens Requests.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ClickDestinations"
        when: windowShown
        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two(); }

        function shown_server(b) { return b.home.server_selected ? b.home.server_name : ""; }

        function test_a_server_made_joined_or_linked_to_opens() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            harness.add_server("ann", "Paste", "inv-paste");
            harness.add_server("ann", "Linked", "inv-linked");
            // A custom address is the platform staff's to set.
            harness.make_staff("ann", "admin");
            const climbers = harness.add_server("ann", "Climbers", "inv-climbers");
            harness.backend_call("ann", "servers:setCustomSlug", {serverId: climbers, slug: "climbers"});

            a.home.new_server_name_changed("Made");
            a.home.create_server();
            tryCompare(a, "toast_text", "Server created", 10000);
            tryVerify(() => shown_server(a) === "Made", 10000, "the new server opens: " + shown_server(a));

            // A pasted link in the add-server dialog.
            b.home.toggle_add_server();
            b.home.join_code_changed("ozmira://join/inv-paste");
            b.home.join_server();
            tryVerify(() => shown_server(b) === "Paste", 10000, "the joined server opens: " + shown_server(b));

            // A link from outside asks first, then opens what was joined.
            harness.open_link("ozmira://join/inv-linked", true);
            tryCompare(b, "join_server_open", true, 10000);
            b.confirm_join_server();
            tryVerify(() => shown_server(b) === "Linked", 10000, "the server joined by link opens: " + shown_server(b));

            // A link by the server's custom address asks the same, and opens it too.
            harness.open_link("ozmira://join/climbers", true);
            tryCompare(b, "join_server_open", true, 10000);
            b.confirm_join_server();
            tryVerify(() => shown_server(b) === "Climbers", 10000, "the server joined by its address opens: " + shown_server(b));

            // A link to a server one is in opens it, without the question (which would stay up
            // until answered).
            harness.open_link("ozmira://join/inv-paste", true);
            tryVerify(() => shown_server(b) === "Paste", 10000, "the linked server opens: " + shown_server(b));
            verify(!b.join_server_open, "no join question for a server one is in");
            harness.open_link("ozmira://join/inv-made-elsewhere", true);
            tryCompare(b, "toast_text", "That server link is no longer valid", 10000);
            compare(shown_server(b), "Paste");
        }

        // Ann in the tray with Alpha's "general" open is mentioned there: the notification's
        // index, and the ids of Beta and of "general".
        function mentioned_in_general() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge;
            const alpha = harness.add_server("ann", "Alpha", "inv-alpha");
            harness.add_member(alpha, "ben");
            const beta = harness.add_server("ann", "Beta", "inv-beta");
            tryVerify(() => harness.row_values(a.home.servers, "id").indexOf(beta) >= 0, 10000);
            a.home.select_server(alpha);
            a.home.toggle_create_channel();
            a.home.dialog_new_channel_name_changed("general");
            a.home.dialog_create_channel();
            const labels = () => harness.row_values(a.home.text_channels, "label");
            tryVerify(() => labels().indexOf("general") >= 0, 10000, labels().join() + " " + a.home.server_error);
            const general = harness.row_values(a.home.text_channels, "id")[labels().indexOf("general")];
            a.home.select_channel(general);
            tryCompare(a.conversation, "chat_conversation_id", general, 10000);

            // In the tray, Ann is mentioned there.
            harness.hide_to_tray();
            tryVerify(() => harness.window_commands().indexOf(0) >= 0, 10000, "the window goes into the tray");
            harness.add_old_message(general, "ben", "@ann look at this", 0);
            const mention = () => harness.notifications().findIndex(n => n.indexOf("mentioned you: @ann look at this") >= 0);
            tryVerify(() => mention() >= 0, 10000, harness.notifications().join("\n"));
            return {mention: mention(), beta: beta, general: general};
        }

        function test_a_notification_opens_what_it_tells_of() {
            const n = mentioned_in_general();
            const a = harness.bridge;
            const general = n.general;
            // She looks at another server, then clicks.
            a.home.select_server(n.beta);
            tryVerify(() => shown_server(a) === "Beta", 10000);

            harness.click_notification(n.mention);
            tryVerify(() => harness.window_commands().indexOf(1) >= 0, 10000, "the window comes back");
            tryVerify(() => shown_server(a) === "Alpha", 10000, "its server opens: " + shown_server(a));
            tryCompare(a.conversation, "chat_conversation_id", general, 10000);
            tryCompare(a.conversation, "chat_title", "general", 10000);

            // A friend request's notification opens Requests, from wherever the user is.
            harness.add_user("cara", "secret-pass-1", "cara@example.org", true);
            harness.add_friend_request("cara", "ann", "hello");
            const request = () => harness.notifications().findIndex(n => n.startsWith("Friend request: "));
            tryVerify(() => request() >= 0, 10000, harness.notifications().join("\n"));
            verify(!a.home.section_is_invites);
            harness.click_notification(request());
            tryCompare(a.home, "section_is_invites", true, 10000);
            tryVerify(() => {
                const panel = two.part(two.first, "FriendRequestsPanel");
                return panel !== null && panel.visible;
            }, 10000, "the Requests page shows");
        }

        // News of a channel in a server the window has not shown since it started, told while a
        // settings page is open over Home: the click opens that server and the channel, with its
        // messages, and marks it read.
        function test_a_notification_opens_a_channel_of_a_server_not_shown() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            const alpha = harness.add_server("ben", "Alpha", "inv-alpha");
            harness.add_member(alpha, "ann");
            for (const x of [a, b]) tryVerify(() => harness.row_values(x.home.servers, "id").indexOf(alpha) >= 0, 10000);
            b.home.select_server(alpha);
            b.home.toggle_create_channel();
            b.home.dialog_new_channel_name_changed("general");
            b.home.dialog_create_channel();
            const labels = () => harness.row_values(b.home.text_channels, "label");
            tryVerify(() => labels().indexOf("general") >= 0, 10000, labels().join() + " " + b.home.server_error);
            const general = harness.row_values(b.home.text_channels, "id")[labels().indexOf("general")];
            b.home.select_channel(general);
            tryCompare(b.conversation, "chat_conversation_id", general, 10000);
            two.send(b, "first words");
            a.home.open_user_settings();
            tryCompare(a, "app_screen", 4, 10000);

            two.send(b, "news from alpha");
            const told = () => harness.notifications().indexOf("Quorvane: New message \u00b7 general");
            tryVerify(() => told() >= 0, 10000, harness.notifications().join("\n"));
            // Ben's own client marks it read as he reads it: ann's mark is one more.
            const marks = () => harness.requests_to("PATCH", "/conversations/" + general + "/read");
            const marked = marks();
            harness.click_notification(told());
            tryCompare(a, "app_screen", 2, 10000);
            tryVerify(() => shown_server(a) === "Alpha", 10000, "its server opens: " + shown_server(a));
            tryCompare(a.conversation, "chat_conversation_id", general, 10000);
            tryCompare(a.conversation, "chat_visible", true, 10000);
            tryCompare(a.conversation, "chat_title", "general", 10000);
            tryVerify(() => harness.row_values(a.conversation.messages, "body").indexOf("news from alpha") >= 0, 10000);
            tryVerify(() => marks() > marked, 10000, "ann's client marks it read");
        }

        // A settings page open over the main view closes, so the conversation is what shows.
        function test_a_notification_clicked_over_a_settings_page_shows_its_conversation() {
            const n = mentioned_in_general();
            const a = harness.bridge;
            a.home.select_server(n.beta);
            tryVerify(() => shown_server(a) === "Beta", 10000);
            a.home.open_user_settings();
            tryCompare(a, "app_screen", 4, 10000);
            harness.click_notification(n.mention);
            tryVerify(() => shown_server(a) === "Alpha", 10000, "its server opens: " + shown_server(a));
            tryCompare(a.conversation, "chat_conversation_id", n.general, 10000);
            tryCompare(a, "app_screen", 2, 10000);

            // The server settings of the very server the channel is in.
            a.home.toggle_server_settings();
            tryCompare(a, "app_screen", 5, 10000);
            harness.click_notification(n.mention);
            tryCompare(a, "app_screen", 2, 10000);
            compare(shown_server(a), "Alpha");
            compare(a.conversation.chat_conversation_id, n.general);
        }
    }
}
