import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// A changed display name reaches every client: once ann has saved hers, her earlier messages and
// her rows in the friends and member lists show it, on her own window and on ben's, without a
// restart or a new message.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "NamesFollow"
        when: windowShown
        property TwoClients two: TwoClients { test: test }
        property ScreenDriver ui: ScreenDriver { test: test }
        property SettingsDriver settings: SettingsDriver { test: test; ui: test.ui }

        function init() { harness.restart_two(); }

        //! The author shown on the row of `body` in the window's message list.
        function author_of(bridge, body) {
            const bodies = harness.row_values(bridge.conversation.messages, "body");
            const index = bodies.indexOf(body);
            return index < 0 ? "" : harness.row_values(bridge.conversation.messages, "author_name")[index];
        }
        function members(bridge) {
            return harness.row_values(bridge.home.members_online, "name").concat(harness.row_values(bridge.home.members_offline, "name"));
        }

        // The backend tells a new name as a presence notice that names ann and nothing more: ben's
        // member column, friend row and the header of their direct conversation follow it from
        // one read of his friends list, and the member list is not read again for it.
        function test_a_notice_naming_only_the_user_brings_their_new_name_to_every_row() {
            two.open(main_window, root, "ann", "ben");
            const b = harness.second_bridge;
            const server = harness.add_server("ben", "Crag", "inv-crag");
            harness.add_member(server, "ann");
            two.open_direct();
            tryVerify(() => harness.row_values(b.home.servers, "id").indexOf(server) >= 0, 10000, "ben's server is listed");
            b.home.select_server(server);
            tryVerify(() => members(b).indexOf("ann") >= 0, 10000, "ben's member column shows ann");
            const read = (path) => harness.request_log().filter(r => r === "GET " + path).length;
            const before = {members: read("/servers/" + server), friends: read("/friends")};

            harness.set_user_text("ann", "display_name", "Ann Climber");
            harness.push_frame(JSON.stringify({type: "presence", payload: {user_id: harness.user_id("ann")}}));

            tryVerify(() => members(b).indexOf("Ann Climber") >= 0, 10000, "ben's member column: " + members(b));
            verify(members(b).indexOf("ann") < 0);
            tryVerify(() => harness.row_values(b.home.friends, "name").indexOf("Ann Climber") >= 0, 10000,
                      "ben's friends list");
            b.home.open_direct_message(harness.user_id("ann"));
            tryCompare(b.conversation, "chat_title", "Ann Climber", 10000);
            compare(read("/servers/" + server), before.members, "the member list is not read again");
            compare(read("/friends") - before.friends, 1, "the friends list is read once");
        }

        function test_a_new_display_name_reaches_every_list_and_earlier_message() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            const server = harness.add_server("ben", "Crag", "inv-crag");
            harness.add_member(server, "ann");
            two.open_group("Pair");
            two.send(a, "ann was here first");
            two.send(b, "ben answers");
            tryVerify(() => author_of(b, "ann was here first") === "ann", 10000);

            // Ann gives herself a new name in her settings.
            ui.window = two.first;
            two.activate(two.first);
            settings.open_settings();
            tryVerify(() => settings.input("DisplayNameField").text === "ann", 5000);
            settings.replace_text("DisplayNameField", "Ann Climber");
            settings.click(settings.find("SaveProfileButton"));
            tryVerify(() => settings.part("ProfileStatusText") !== null
                            && settings.part("ProfileStatusText").text === "Profile saved", 10000);

            // Her earlier message shows it on both windows, as does ben's friends list.
            tryVerify(() => author_of(a, "ann was here first") === "Ann Climber", 10000, "on ann's window");
            tryVerify(() => author_of(b, "ann was here first") === "Ann Climber", 10000, "on ben's window");
            compare(author_of(b, "ben answers"), "ben");
            tryVerify(() => harness.row_values(b.home.friends, "name").indexOf("Ann Climber") >= 0, 10000);

            // And the member list of the server they share.
            b.home.select_server(server);
            tryVerify(() => members(b).indexOf("Ann Climber") >= 0, 10000, "ben's member list");
            verify(members(b).indexOf("ann") < 0);
            a.home.select_server(server);
            tryVerify(() => members(a).indexOf("Ann Climber") >= 0, 10000, "ann's member list");
        }
    }
}
