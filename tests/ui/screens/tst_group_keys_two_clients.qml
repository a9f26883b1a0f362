import QtQuick
import QtTest
import Quorvane

// A member who joins a server after its channel's key was made, each account on a client of its
// own: the newcomer's conversation says it waits for the key while no one who holds it is signed
// in, and the channel's history reads once the member who holds the key is back, with another
// channel open.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "GroupKeysTwoClients"
        when: windowShown

        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two(); }

        // A text channel's row is labelled by its name.
        function channel_id(bridge, name) {
            const labels = harness.row_values(bridge.home.text_channels, "label");
            const index = labels.indexOf(name);
            return index < 0 ? "" : harness.row_values(bridge.home.text_channels, "id")[index];
        }
        function shows(bridge, body) { return harness.row_values(bridge.conversation.messages, "body").indexOf(body) >= 0; }
        function error_line(w) { return two.part(w, "ComposerErrorLine"); }

        function test_a_member_who_joins_later_waits_for_the_key_and_then_reads() {
            two.open(main_window, root, "keeper", "newcomer");
            const a = harness.bridge, b = harness.second_bridge;

            // The keeper makes a server with two channels and writes in #general.
            a.home.toggle_add_server();
            a.home.new_server_name_changed("Harbor");
            a.home.create_server();
            tryCompare(a, "toast_text", "Server created", 10000);
            tryVerify(() => harness.row_values(a.home.servers, "id").length === 1, 10000, "the rail lists the server");
            const server = harness.row_values(a.home.servers, "id")[0];
            a.home.select_server(server);
            tryCompare(a.home, "can_manage_channels", true, 10000);
            for (const name of ["general", "random"]) {
                a.home.toggle_create_channel();
                a.home.dialog_new_channel_name_changed(name);
                a.home.dialog_create_channel();
                tryVerify(() => channel_id(a, name) !== "", 10000, "#" + name + " is listed");
            }
            const general = channel_id(a, "general");
            a.home.select_channel(general);
            a.conversation.composer_text_edited("before the newcomer");
            // Sent once the channel's key is there; until then the composer keeps it.
            tryVerify(() => {
                if (a.conversation.composer_text !== "") a.conversation.submit_composer();
                return shows(a, "before the newcomer");
            }, 15000, "the keeper's message is stored and shown");
            const code = a.home.server_invite_code;
            verify(code !== "");
            // The keeper moves on and signs out: no client that holds #general's key is signed in.
            a.home.select_channel(channel_id(a, "random"));
            a.user_settings.settings_sign_out();
            tryCompare(a, "app_screen", 0, 10000);

            b.home.toggle_add_server();
            b.home.join_code_changed(code);
            b.home.join_server();
            tryCompare(b, "toast_text", "Joined server", 10000);
            tryVerify(() => harness.row_values(b.home.servers, "id").indexOf(server) >= 0, 10000);
            b.home.select_server(server);
            tryVerify(() => channel_id(b, "general") === general, 10000);
            b.home.select_channel(general);

            // Nothing was ever sealed for the newcomer: the composer says it waits, the row is sealed.
            tryVerify(() => error_line(two.second) !== null, 10000, "the newcomer's composer shows a line");
            tryCompare(b.conversation, "chat_error",
                       "Waiting for this chat's key \u2014 a member who has it shares it when they are online", 10000);
            tryVerify(() => shows(b, "Unable to decrypt"), 10000);
            tryVerify(() => {
                const view = two.part(two.second, "ConversationView");
                return view !== null && view.opacity === 1;
            }, 5000, "the conversation has faded in");
            waitForRendering(two.second.contentItem);
            harness.screenshot(two.second, "group-key-waiting");

            // The keeper signs in again and stays off #general: the key it holds reaches the
            // newcomer within its period, and the newcomer reads the history.
            two.sign_in(a, "keeper");
            tryVerify(() => shows(b, "before the newcomer"), 45000, "the newcomer reads what came before");
            tryVerify(() => error_line(two.second) === null, 10000, "the waiting line goes");
            compare(b.conversation.chat_error, "");

            // And the newcomer's own messages go out sealed and reach the keeper.
            a.home.select_server(server);
            tryVerify(() => channel_id(a, "general") === general, 10000);
            a.home.select_channel(general);
            b.conversation.composer_text_edited("hello keeper");
            b.conversation.submit_composer();
            tryVerify(() => shows(a, "hello keeper"), 10000);
        }
    }
}
