import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The signed-in window as the user sees it when things go wrong and right again, against the real
// core and the loopback backend: the connection's status above the home view while the backend is
// away and its return without a hand on Retry, a session the backend forgot, a restore at start-up
// tried again by itself, a settings screen that cannot load, the user's own presence, the loading
// text of a conversation, and replies that cannot be read on the home view's error lines.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "SignedInState"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }

        function signed_in(name) {
            harness.add_friends(name, "ada");
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited(name);
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => ui.shown("ServerRail"), 10000);
            return w;
        }

        function home() { return ui.part("HomeView"); }

        // The open group "Crew" of the user and ada, its key ready for sending.
        function open_group() {
            const b = harness.bridge;
            tryVerify(() => harness.has_published_key("writer"), 10000);
            b.home.toggle_group_create();
            b.home.group_name_changed("Crew");
            b.home.toggle_group_member(harness.user_id("ada"));
            b.home.create_group();
            tryVerify(() => b.conversation.chat_title === "Crew", 10000, "the group opens");
            tryCompare(b.conversation, "composer_enabled", true, 10000);
        }

        function send(text) {
            const b = harness.bridge;
            b.conversation.composer_text_edited(text);
            b.conversation.submit_composer();
        }

        function composer_error() {
            const line = ui.part("ComposerErrorLine");
            return line ? ui.find(line, "NoticeText").text : "";
        }

        function test_the_status_shows_while_the_backend_is_away_and_goes_by_itself() {
            const w = signed_in("writer");
            const b = harness.bridge;
            open_group();
            verify(!ui.shown("ConnectionStatusLine"));
            const chat_top = Tree.find(home(), "ChatArea").y;

            harness.backend_away();
            tryVerify(() => ui.shown("ConnectionStatusLine"), 10000);
            compare(ui.find(ui.part("ConnectionStatusLine"), "ConnectionStatusText").text, "Reconnecting\u2026");
            compare(b.connection_status, "Reconnecting\u2026");
            // The strip takes room above the parts; nothing lies under it.
            tryCompare(Tree.find(home(), "ChatArea"), "y", chat_top + 28);
            compare(Tree.find(home(), "ServerRail").y, chat_top + 28);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "home-connection-lost");

            // A send while it is away fails on the composer's line.
            send("anyone there?");
            tryVerify(() => composer_error() !== "", 10000);

            // Back: the strip and the stale error line go without a click.
            harness.backend_back();
            tryVerify(() => !ui.shown("ConnectionStatusLine"), 20000);
            compare(b.connection_status, "Connected to server");
            tryVerify(() => !ui.shown("ComposerErrorLine"));
            compare(Tree.find(home(), "ChatArea").y, chat_top);
            compare(b.app_screen, 2);
        }

        // The sign-in is saved on the disk queue after the home view is up, and removed on it
        // after the sign-in view is back: wait for the file, never read it at once.
        function session_saved() { return harness.data_file("session.txt") !== ""; }

        function test_a_session_the_backend_forgot_goes_back_to_sign_in_with_a_message() {
            signed_in("writer");
            const b = harness.bridge;
            tryVerify(() => harness.has_published_key("writer"), 10000);
            tryVerify(session_saved, 10000, "the sign-in is saved");
            harness.answer("POST", "/conversations/group", 401, '{"error":"Unauthorized"}');
            // Any action the backend refuses for the session ends it.
            b.home.toggle_group_create();
            b.home.group_name_changed("Crew");
            b.home.toggle_group_member(harness.user_id("ada"));
            b.home.create_group();
            tryCompare(b, "app_screen", 0, 10000);
            tryVerify(() => ui.shown("AuthErrorLine"), 10000);
            compare(ui.find(ui.part("AuthErrorLine"), "ErrorText").text, "Session expired \u2014 please log in again");
            tryVerify(() => !session_saved(), 10000, "the saved sign-in goes");
        }

        // The shipped back-off: the backend is away when the client starts with a saved sign-in;
        // it comes back and the home view follows without Retry.
        function test_a_restore_at_start_is_tried_again_until_the_backend_returns() {
            signed_in("writer");
            const b0 = harness.bridge;
            tryVerify(session_saved, 10000, "the sign-in is saved");
            harness.backend_away();
            harness.restart_client();
            const b = harness.bridge;
            verify(b !== b0);
            // The driver's open() waits for a connection; this window opens without one.
            ui.window = createTemporaryObject(main_window, root, {bridge: b});
            verify(ui.window);
            tryCompare(b, "connection_status", "Could not restore your sign-in \u2014 press Retry", 10000);
            tryVerify(() => ui.shown("SignInHost"));
            harness.backend_back();
            tryCompare(b, "app_screen", 2, 15000);
            tryVerify(() => ui.shown("ServerRail"), 10000);
            compare(b.connection_status, "Connected to server");
        }

        // The user settings window exists now (tst_user_settings_window.qml opens and closes it);
        // the server settings still stand for a screen that cannot load.
        function test_a_settings_screen_that_cannot_load_says_so_and_leads_back_data() {
            return [{tag: "server settings", open: "ServerSettingsButton", screen: 5, host: "ServerSettingsHost", by: "click"},
                    {tag: "server settings, Escape", open: "ServerSettingsButton", screen: 5, host: "ServerSettingsHost",
                     by: "escape"}];
        }
        function test_a_settings_screen_that_cannot_load_says_so_and_leads_back(data) {
            const w = signed_in("writer");
            const b = harness.bridge;
            if (data.screen === 5) {
                harness.add_server("writer", "Night Owls", "owls");
                tryVerify(() => b.home.servers.rowCount() === 1, 10000);
                b.home.select_server(harness.row_values(b.home.servers, "id")[0]);
                tryVerify(() => ui.shown(data.open), 10000);
            }
            tryVerify(() => ui.shown(data.open), 10000);
            // The server settings window exists: a host given a file that does not stands in
            // for one that cannot be loaded.
            if (data.screen === 5) ui.find(w.contentItem, data.host).source = Qt.resolvedUrl("NoSuchWindow.qml");
            waitForRendering(w.contentItem);
            ui.click(data.open);
            tryCompare(b, "app_screen", data.screen, 10000);
            // Each host has its own notice: look in the one that is shown.
            const host = ui.find(w.contentItem, data.host);
            const notice = () => Tree.loaded(host, "ScreenUnavailable");
            tryVerify(() => notice() !== null, 10000);
            compare(ui.find(notice(), "ScreenUnavailableText").text, "This screen could not be loaded.");
            waitForRendering(w.contentItem);
            harness.screenshot(w, "settings-unavailable-" + data.screen);
            if (data.by === "click") {
                mouseClick(ui.find(notice(), "ScreenUnavailableBack"));
            } else {
                // No hand on the focus: Escape reaches the screen as the user presses it.
                harness.key_click(w, Qt.Key_Escape);
            }
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => ui.shown("ServerRail"));
            verify(notice() === null);
        }

        function test_the_user_panel_shows_the_chosen_presence() {
            signed_in("writer");
            const b = harness.bridge;
            const text = () => ui.find(home(), "PresenceText").text;
            const dot = () => String(ui.find(home(), "PresenceDot").color);
            tryCompare(b.home, "home_presence_label", "Online", 10000);
            compare(text(), "Online");
            compare(dot(), String(Theme.presence_online));
            for (const [label, colour] of [["Idle", Theme.presence_idle], ["Do not disturb", Theme.presence_dnd],
                                           ["Invisible", Theme.presence_offline]]) {
                b.user_settings.step_presence_status();
                tryVerify(() => text() === label, 10000, label);
                compare(b.user_settings.own_presence_label, label);
                compare(dot(), String(colour), label);
            }
        }

        // While the page is on its way the list says "Loading…", never "No messages yet"; once an
        // empty page has come, it says "No messages yet".
        function test_a_conversation_says_loading_until_its_messages_arrive() {
            signed_in("writer");
            const b = harness.bridge;
            const waiting = harness.add_group("Crew", ["writer", "ada"]);
            harness.add_message(waiting, "ada", "hello");
            const empty = harness.add_group("Quiet", ["writer", "ada"]);
            tryVerify(() => b.home.conversations.rowCount() === 2, 10000);

            harness.stall("GET", "/conversations/" + waiting + "/messages");
            b.home.open_conversation(waiting);
            tryVerify(() => ui.shown("ConversationView"), 10000);
            tryVerify(() => ui.shown("MessagesLoadingText"), 10000);
            verify(b.conversation.chat_messages_loading);
            verify(!ui.shown("NoMessagesText"));
            waitForRendering(ui.window.contentItem);
            harness.screenshot(ui.window, "conversation-loading");

            b.home.open_conversation(empty);
            tryVerify(() => b.conversation.chat_title === "Quiet", 10000);
            tryVerify(() => ui.shown("NoMessagesText"), 10000);
            verify(!b.conversation.chat_messages_loading);
            verify(!ui.shown("MessagesLoadingText"));
        }

        function test_an_unreadable_reply_reads_short_on_the_home_view_data() {
            const unreadable = "The server sent a reply that could not be read";
            const unavailable = "The server is not available right now \u2014 try again later";
            return [
                {tag: "502 page", status: 502, body: "<html>Bad Gateway</html>", type: "text/html", shown: unavailable},
                {tag: "200 not json", status: 200, body: "Welcome to the gateway", type: "text/plain", shown: unreadable},
                {tag: "404 page", status: 404, body: "<!DOCTYPE html><html><body>Not Found</body></html>", type: "text/html", shown: unreadable},
            ];
        }
        function test_an_unreadable_reply_reads_short_on_the_home_view(data) {
            signed_in("writer");
            const b = harness.bridge;
            // The new-group form's line.
            harness.answer_text("POST", "/conversations/group", data.status, data.body, data.type);
            b.home.toggle_group_create();
            b.home.group_name_changed("Crew");
            b.home.toggle_group_member(harness.user_id("ada"));
            b.home.create_group();
            tryVerify(() => ui.shown("GroupErrorText"), 10000);
            compare(b.home.group_create_error, "Could not create the group: " + data.shown);
            harness.clear_answers();
            b.home.create_group();
            tryVerify(() => b.conversation.chat_title === "Crew", 10000, "the group opens");
            tryCompare(b.conversation, "composer_enabled", true, 10000);
            // The new group's key comes a moment after the group opens, and until then a send
            // waits in the composer with a line of its own: a first message, sent again until it
            // shows, waits for the key.
            b.conversation.composer_text_edited("first");
            tryVerify(() => {
                if (b.conversation.composer_text !== "") b.conversation.submit_composer();
                return harness.row_values(b.conversation.messages, "body").indexOf("first") >= 0;
            }, 15000, "the group's key is there");

            // The composer's line; the next send that goes through clears it.
            harness.answer_text("POST", "/conversations/{}/messages", data.status, data.body, data.type);
            send("hello");
            tryVerify(() => composer_error() !== "", 10000);
            compare(b.conversation.chat_error, "Could not send the message: " + data.shown);
            harness.clear_answers();
            send("hello");
            tryVerify(() => !ui.shown("ComposerErrorLine"), 10000);
            compare(b.conversation.chat_error, "");
        }
    }
}
