import QtQuick
import QtTest
import Quorvane

// A renamed channel goes by its new name on every member's window: in the sidebar, in the header
// of the channel open during the rename and opened later, and in the announcement of its news.
// The loopback backend's conversation list keeps the title a channel had when its conversation
// began, as a backend may: the channel's own record has the name.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ChannelNames"
        when: windowShown
        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two(); }

        function labels(b) { return harness.row_values(b.home.text_channels, "label"); }

        //! `bridge`'s user makes the channel `name` in the server shown; gives its id.
        function make_channel(bridge, name) {
            bridge.home.toggle_create_channel();
            bridge.home.dialog_new_channel_name_changed(name);
            bridge.home.dialog_create_channel();
            tryVerify(() => labels(bridge).indexOf(name) >= 0, 10000, labels(bridge).join() + " " + bridge.home.server_error);
            return harness.row_values(bridge.home.text_channels, "id")[labels(bridge).indexOf(name)];
        }

        function open_channel(b, channel, name) {
            b.home.select_channel(channel);
            tryCompare(b.conversation, "chat_conversation_id", channel, 10000);
            tryCompare(b.conversation, "chat_title", name, 10000);
        }

        function test_a_renamed_channel_goes_by_its_new_name() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            const crag = harness.add_server("ben", "Crag", "inv-crag");
            harness.add_member(crag, "ann");
            for (const x of [a, b]) {
                tryVerify(() => harness.row_values(x.home.servers, "id").indexOf(crag) >= 0, 10000);
                x.home.select_server(crag);
            }
            const general = make_channel(b, "general");
            const random = make_channel(b, "random");
            for (const x of [a, b]) {
                tryVerify(() => labels(x).indexOf("general") >= 0, 10000);
                open_channel(x, general, "general");
            }
            // Its conversation begins under the old name.
            two.send(b, "before the rename");

            harness.backend_call("ben", "servers:renameChannel", {conversationId: general, name: "general-chat"});
            for (const x of [a, b]) {
                tryVerify(() => labels(x).indexOf("general-chat") >= 0, 10000, labels(x).join());
                tryCompare(x.conversation, "chat_title", "general-chat", 10000);
            }

            // Opened again later.
            open_channel(a, random, "random");
            open_channel(a, general, "general-chat");

            // Its news while ann reads another channel.
            open_channel(a, random, "random");
            two.send(b, "after the rename");
            const told = () => harness.notifications().filter(n => n.startsWith("Quorvane: New message"));
            tryVerify(() => told().length > 0, 10000, harness.notifications().join("\n"));
            compare(told(), ["Quorvane: New message \u00b7 general-chat"]);
        }

        // Ann looks at Home while ben renames a channel of Crag and writes in it: the news
        // names the channel as it is now, though her window has not shown Crag since.
        function test_a_renamed_channel_of_a_server_not_shown_is_announced_by_its_new_name() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            const crag = harness.add_server("ben", "Crag", "inv-crag");
            harness.add_member(crag, "ann");
            for (const x of [a, b]) tryVerify(() => harness.row_values(x.home.servers, "id").indexOf(crag) >= 0, 10000);
            b.home.select_server(crag);
            const general = make_channel(b, "general");
            open_channel(b, general, "general");
            // Its conversation begins under the old name.
            two.send(b, "before the rename");
            const told = () => harness.notifications().filter(n => n.startsWith("Quorvane: New message"));
            tryVerify(() => told().length > 0, 10000, harness.notifications().join("\n"));

            harness.backend_call("ben", "servers:renameChannel", {conversationId: general, name: "general-chat"});
            tryCompare(b.conversation, "chat_title", "general-chat", 10000);
            two.send(b, "after the rename");
            tryVerify(() => told().length > 1, 10000, harness.notifications().join("\n"));
            compare(told(), ["Quorvane: New message \u00b7 general", "Quorvane: New message \u00b7 general-chat"]);
            verify(!a.home.server_selected, "ann is still on Home");
        }
    }
}
