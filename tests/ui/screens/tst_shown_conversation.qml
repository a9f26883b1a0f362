import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// What the middle of the window shows is the conversation selected in the server or Home shown,
// and what it does not show is announced: every new message once, the first of a conversation
// too. Two real clients on one loopback backend; ben writes, ann's window is looked at.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ShownConversation"
        when: windowShown
        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two(); }

        function shown_server(b) { return b.home.server_selected ? b.home.server_name : ""; }
        function bodies(b) { return harness.row_values(b.conversation.messages, "body"); }
        function told(body) { return harness.notifications().filter(n => n === "Quorvane: " + body).length; }

        //! `bridge`'s user makes the channel `name` in the server shown; gives its id.
        function make_channel(bridge, name) {
            bridge.home.toggle_create_channel();
            bridge.home.dialog_new_channel_name_changed(name);
            bridge.home.dialog_create_channel();
            const labels = () => harness.row_values(bridge.home.text_channels, "label");
            tryVerify(() => labels().indexOf(name) >= 0, 10000, labels().join() + " " + bridge.home.server_error);
            return harness.row_values(bridge.home.text_channels, "id")[labels().indexOf(name)];
        }

        //! Both open `channel` of `server`.
        function both_open(server, channel) {
            for (const b of [harness.bridge, harness.second_bridge]) {
                b.home.select_server(server);
                tryVerify(() => harness.row_values(b.home.text_channels, "id").indexOf(channel) >= 0, 10000);
                b.home.select_channel(channel);
                tryCompare(b.conversation, "chat_conversation_id", channel, 10000);
                tryCompare(b.conversation, "chat_visible", true, 10000);
            }
        }

        //! Everything ann's core was told before now has been reduced and announced: a friend
        //! request made now is announced after it.
        property int marks: 0
        function all_told() {
            const name = "mark" + (++marks);
            harness.add_user(name, "secret-pass-1", name + "@example.org", true);
            harness.add_friend_request(name, "ann", "hello");
            tryVerify(() => harness.notifications().some(n => n.startsWith("Friend request: ") && n.indexOf(name) >= 0),
                      10000, harness.notifications().join("\n"));
        }

        // Ann with Fjord Lab's #harbour open clicks Nordic Club in the rail: the middle leaves
        // #harbour (a server switch shows no channel of another server), and #harbour's news is
        // announced, as for any conversation the window does not show. Back on Fjord Lab,
        // #harbour is there again and its news is not announced.
        function test_switching_server_leaves_the_other_servers_channel() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            const fjord = harness.add_server("ann", "Fjord Lab", "inv-fjord");
            harness.add_member(fjord, "ben");
            const nordic = harness.add_server("ann", "Nordic Club", "inv-nordic");
            tryVerify(() => harness.row_values(a.home.servers, "id").indexOf(nordic) >= 0, 10000);
            a.home.select_server(fjord);
            const harbour = make_channel(a, "harbour");
            both_open(fjord, harbour);
            two.send(b, "tide is in");
            tryVerify(() => bodies(a).indexOf("tide is in") >= 0, 10000);

            a.home.select_server(nordic);
            tryVerify(() => shown_server(a) === "Nordic Club", 10000);
            tryCompare(a.conversation, "chat_visible", false, 10000);
            verify(!two.part(two.first, "ConversationView"), "no conversation in the middle");

            two.send(b, "the boat leaves");
            tryVerify(() => told("New message \u00b7 harbour") === 1, 10000, harness.notifications().join("\n"));

            a.home.select_server(fjord);
            tryCompare(a.conversation, "chat_visible", true, 10000);
            tryVerify(() => bodies(a).indexOf("the boat leaves") >= 0, 10000);
            two.send(b, "all aboard");
            tryVerify(() => bodies(a).indexOf("all aboard") >= 0, 10000);
            all_told();
            compare(told("New message \u00b7 harbour"), 1);
        }

        // A mention in #harbour while ann looks at another server is told as a mention, by ben's
        // words, once, and not as a new message besides; so is one while her window is in the
        // tray with Nordic Club shown.
        function test_a_mention_behind_another_server_is_told_as_a_mention_once() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            const fjord = harness.add_server("ann", "Fjord Lab", "inv-fjord");
            harness.add_member(fjord, "ben");
            const nordic = harness.add_server("ann", "Nordic Club", "inv-nordic");
            tryVerify(() => harness.row_values(a.home.servers, "id").indexOf(nordic) >= 0, 10000);
            a.home.select_server(fjord);
            const harbour = make_channel(a, "harbour");
            both_open(fjord, harbour);
            a.home.select_server(nordic);
            tryVerify(() => shown_server(a) === "Nordic Club", 10000);

            two.send(b, "@ann the boat leaves");
            const mention = body => harness.notifications().filter(n => n === "ben mentioned you: " + body).length;
            tryVerify(() => mention("@ann the boat leaves") > 0, 10000, harness.notifications().join("\n"));
            harness.hide_to_tray();
            tryVerify(() => harness.window_commands().indexOf(0) >= 0, 10000, "the window goes into the tray");
            two.send(b, "@ann last call");
            tryVerify(() => mention("@ann last call") > 0, 10000, harness.notifications().join("\n"));
            all_told();
            compare(mention("@ann the boat leaves"), 1);
            compare(mention("@ann last call"), 1);
            compare(told("New message \u00b7 harbour"), 0, harness.notifications().join("\n"));
        }

        // The first message of a conversation nobody wrote in before is announced, once: in a new
        // group and in a new channel, while ann's window shows neither.
        function test_the_first_message_of_a_conversation_is_announced_once() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            b.home.toggle_group_create();
            b.home.group_name_changed("Fresh");
            b.home.toggle_group_member(harness.user_id("ann"));
            b.home.create_group();
            tryVerify(() => b.conversation.chat_title === "Fresh", 10000, "the group opens for ben");
            tryVerify(() => harness.row_values(a.home.conversations, "title").indexOf("Fresh") >= 0, 10000);
            two.send(b, "first words");
            tryVerify(() => told("New message \u00b7 Fresh") > 0, 10000, harness.notifications().join("\n"));

            const crag = harness.add_server("ben", "Crag", "inv-crag");
            harness.add_member(crag, "ann");
            tryVerify(() => harness.row_values(b.home.servers, "id").indexOf(crag) >= 0, 10000);
            b.home.select_server(crag);
            const news = make_channel(b, "news");
            b.home.select_channel(news);
            tryCompare(b.conversation, "chat_conversation_id", news, 10000);
            two.send(b, "the channel opens");
            tryVerify(() => told("New message \u00b7 news") > 0, 10000, harness.notifications().join("\n"));

            all_told();
            compare(told("New message \u00b7 Fresh"), 1);
            compare(told("New message \u00b7 news"), 1);
        }

        // Ann writes in a group from another session of her account (her phone): her window, which
        // shows another conversation, announces nothing of it; ben's message there is announced.
        // Ben writes through the backend, so every notification is ann's client's.
        property ScreenDriver ui: ScreenDriver { test: test }
        function test_the_users_own_message_from_another_session_is_not_announced() {
            harness.restart();
            harness.add_friends("ann", "ben");
            const ours = harness.add_group("Ours", ["ann", "ben"]);
            const reading = harness.add_group("Reading", ["ann", "ben"]);
            ui.open(main_window, root);
            const a = harness.bridge;
            a.auth_username_edited("ann");
            a.auth_password_edited("secret-pass-1");
            a.submit_auth_form();
            tryCompare(a, "app_screen", 2, 10000);
            tryVerify(() => harness.row_values(a.home.conversations, "id").indexOf(reading) >= 0, 10000);
            a.home.open_conversation(reading);
            tryCompare(a.conversation, "chat_conversation_id", reading, 10000);
            harness.backend_call("ann", "messages:send", {"conversationId": ours, "body": "from my phone"});
            tryVerify(() => harness.stored_messages(ours) > 0, 10000, "the other session's message is stored");
            lists_hold("After mine");
            all_told();
            compare(told("New message \u00b7 Ours"), 0, harness.notifications().join("\n"));
            harness.backend_call("ben", "messages:send", {"conversationId": ours, "body": "from ben"});
            tryVerify(() => told("New message \u00b7 Ours") === 1, 10000, harness.notifications().join("\n"));
        }

        //! Ann's conversation list has held everything the backend stored until now: a group
        //! `title` made now shows in it.
        function lists_hold(title) {
            harness.add_group(title, ["ann", "ben"]);
            harness.push_frame('{"type":"channel.updated"}');
            tryVerify(() => harness.row_values(harness.bridge.home.conversations, "title").indexOf(title) >= 0, 20000);
        }

        // A direct message comes over the live link, and its stored copy reaches the conversation
        // list a moment later: ann, reading a group, is told of it once.
        function test_a_direct_message_is_announced_once() {
            harness.restart_two_linked();
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            two.open_direct();
            tryVerify(() => a.conversation.chat_link_ready && b.conversation.chat_link_ready, 60000, "the live link comes up");
            const direct = a.conversation.chat_conversation_id;
            a.home.toggle_group_create();
            a.home.group_name_changed("Elsewhere");
            a.home.toggle_group_member(harness.user_id("ben"));
            a.home.create_group();
            tryVerify(() => a.conversation.chat_title === "Elsewhere", 10000, "ann reads another conversation");

            // Two messages: the first of a conversation and one after it.
            two.send(b, "over the link");
            tryVerify(() => told("New message \u00b7 ben") > 0, 20000, harness.notifications().join("\n"));
            tryVerify(() => harness.stored_messages(direct) > 0, 20000, "the stored copy is written");
            lists_hold("Between");
            two.send(b, "and again");
            tryVerify(() => told("New message \u00b7 ben") > 1, 20000, harness.notifications().join("\n"));
            // The stored copies reach the backend, then ann's list.
            tryVerify(() => harness.stored_messages(direct) > 1, 20000, "the stored copies are written");
            lists_hold("Later");
            all_told();
            compare(told("New message \u00b7 ben"), 2, harness.notifications().join("\n"));

            // A client must not end under a connected link: ann's sign-out ends hers first.
            a.user_settings.settings_sign_out();
            tryCompare(a, "app_screen", 0, 10000);
            tryVerify(() => !b.conversation.chat_link_ready, 60000, "ben's side sees the link closed");
            b.user_settings.settings_sign_out();
            tryCompare(b, "app_screen", 0, 10000);
        }

        // A screen reader finds the rows of the conversation shown and no other's: none of a
        // channel's once another server is shown, none beside a fresh direct chat's "No messages
        // yet".
        function test_the_accessible_tree_holds_only_the_shown_conversation() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            const fjord = harness.add_server("ann", "Fjord Lab", "inv-fjord");
            harness.add_member(fjord, "ben");
            tryVerify(() => harness.row_values(a.home.servers, "id").indexOf(fjord) >= 0, 10000);
            a.home.select_server(fjord);
            const harbour = make_channel(a, "harbour");
            both_open(fjord, harbour);
            two.send(b, "tide is in");
            tryVerify(() => bodies(a).indexOf("tide is in") >= 0, 10000);
            waitForRendering(two.first.contentItem);
            const names = () => harness.accessible_names(two.first).join("\n");
            tryVerify(() => names().indexOf("tide is in") >= 0, 10000, "the channel's message is found while shown");
            const nordic = harness.add_server("ann", "Nordic Club", "inv-nordic");
            tryVerify(() => harness.row_values(a.home.servers, "id").indexOf(nordic) >= 0, 10000);
            a.home.select_server(nordic);
            tryVerify(() => shown_server(a) === "Nordic Club", 10000);
            waitForRendering(two.first.contentItem);
            verify(names().indexOf("tide is in") < 0, "another server's channel is no longer found: " + names());

            a.home.open_direct_message(harness.user_id("ben"));
            tryCompare(a.conversation, "chat_title", "ben", 10000);
            tryVerify(() => two.part(two.first, "NoMessagesText") !== null, 10000);
            waitForRendering(two.first.contentItem);
            tryVerify(() => names().indexOf("No messages yet") >= 0, 10000);
            verify(names().indexOf("tide is in") < 0, names());
        }

        // Between any two conversations the tree holds only the rows shown: from a channel to a
        // direct chat in the same server view's Home, and from one direct chat to another.
        function test_the_accessible_tree_follows_every_move_between_conversations() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            harness.add_user("cleo", "secret-pass-1", "cleo@example.org", true);
            harness.add_friends("ann", "cleo");
            harness.push_frame('{"type":"friend_request.updated"}');
            const names = () => harness.accessible_names(two.first).join("\n");
            const fjord = harness.add_server("ann", "Fjord Lab", "inv-fjord");
            harness.add_member(fjord, "ben");
            tryVerify(() => harness.row_values(a.home.servers, "id").indexOf(fjord) >= 0, 10000);
            a.home.select_server(fjord);
            const harbour = make_channel(a, "harbour");
            both_open(fjord, harbour);
            two.send(b, "tide is in");
            two.send(b, "boats are out");
            tryVerify(() => bodies(a).indexOf("boats are out") >= 0, 10000);
            waitForRendering(two.first.contentItem);
            tryVerify(() => names().indexOf("tide is in") >= 0, 10000, "the channel's message is found while shown");

            // The channel, then a direct chat with history.
            a.home.open_direct_message(harness.user_id("ben"));
            tryCompare(a.conversation, "chat_title", "ben", 10000);
            const with_ben = a.conversation.chat_conversation_id;
            harness.add_old_message(with_ben, "ben", "ferry at noon", 60000);
            tryVerify(() => bodies(a).indexOf("ferry at noon") >= 0, 10000);
            waitForRendering(two.first.contentItem);
            tryVerify(() => names().indexOf("ferry at noon") >= 0, 10000, "the direct chat's message is found");
            verify(names().indexOf("tide is in") < 0 && names().indexOf("boats are out") < 0,
                   "the channel's rows are gone: " + names());

            // One direct chat, then another.
            tryVerify(() => harness.row_values(a.home.friends, "id").indexOf(harness.user_id("cleo")) >= 0, 10000);
            a.home.open_direct_message(harness.user_id("cleo"));
            tryCompare(a.conversation, "chat_title", "cleo", 10000);
            tryVerify(() => two.part(two.first, "NoMessagesText") !== null, 10000);
            waitForRendering(two.first.contentItem);
            tryVerify(() => names().indexOf("No messages yet") >= 0, 10000);
            verify(names().indexOf("ferry at noon") < 0, "the other direct chat's rows are gone: " + names());
        }
    }
}
