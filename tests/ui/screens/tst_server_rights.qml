import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// What the backend refuses, as the refused person sees it: ann owns "Guild" and ben has joined
// it, each in a window of their own. A send the channel's overwrites deny, a member muted in the
// server, and a banned account are turned away by the backend, and ben's window says why.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ServerRights"
        when: windowShown

        property TwoClients two: TwoClients { test: test }
        property ServerSettingsDriver drive: ServerSettingsDriver { test: test }

        function init() { harness.restart_two(); }

        function names(model) { return harness.row_values(model, "name"); }
        function id_of(model, name) { return harness.row_values(model, "id")[names(model).indexOf(name)]; }

        //! ann owns "Guild" with the text channel "general", her settings open on it; ben has
        //! joined and reads "general" on his home view. Gives the channel's id.
        function guild_with_ben_reading() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            const id = drive.create_server(a, "Guild");
            drive.open_settings(two.first, a, id);
            tryVerify(() => a.server_settings.server_invite_code_text !== "", 10000, "the invite code is known");
            a.server_settings.server_settings_new_channel_name_changed("general");
            a.server_settings.server_settings_create_channel();
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("general") >= 0, 10000);
            b.home.join_code_changed(a.server_settings.server_invite_code_text);
            b.home.join_server();
            drive.server_id(b, "Guild");
            b.home.select_server(id);
            tryVerify(() => harness.row_values(b.home.text_channels, "label").indexOf("general") >= 0, 10000);
            const channel = harness.row_values(b.home.text_channels, "id")[harness.row_values(b.home.text_channels, "label").indexOf("general")];
            b.home.select_channel(channel);
            tryCompare(b.conversation, "chat_title", "general", 10000);
            return channel;
        }

        //! `text` typed into the composer of `w` and sent with Return.
        function send(w, text) {
            two.activate(w);
            tryVerify(() => {
                const input = two.part(w, "ComposerInput");
                if (input && !input.activeFocus) mouseClick(input);
                return input && input.activeFocus;
            }, 5000, "the composer takes the focus");
            harness.type_text(w, text);
            harness.key_click(w, Qt.Key_Return);
        }

        //! Presses Return in `w` again, as a user would, while the composer of `b` still holds
        //! `text` with no error line (a send the client held back until the channel's key came),
        //! until `done()`.
        function send_again_until(w, b, text, done, what) {
            tryVerify(() => {
                if (done()) return true;
                if (b.conversation.composer_text === text && (b.conversation.chat_error === "" || b.conversation.chat_error === two.key_not_ready))
                    harness.key_click(w, Qt.Key_Return);
                return done();
            }, 10000, what);
        }

        //! Waits until the window of `w` shows the composer's error line with `text`.
        function refused_with(w, b, sent, text) {
            send_again_until(w, b, sent, () => b.conversation.chat_error !== "" && b.conversation.chat_error !== two.key_not_ready,
                             "the send is answered");
            compare(b.conversation.chat_error, text);
            tryVerify(() => two.part(w, "ComposerErrorLine") !== null, 5000, "the error line shows");
            // The words stay in the composer for another try.
            compare(b.conversation.composer_text, sent);
        }

        //! `body` reaches ann's view of the channel (she opens it first).
        function arrives_for_ann(channel, body) {
            const a = harness.bridge;
            if (a.app_screen === 5) a.home.toggle_server_settings();
            tryCompare(a, "app_screen", 2, 10000);
            if (a.conversation.chat_conversation_id !== channel) a.home.select_channel(channel);
            tryVerify(() => harness.row_values(a.conversation.messages, "body").indexOf(body) >= 0, 10000, body + " reaches ann");
        }

        function test_a_send_the_channel_denies_is_refused_in_the_window() {
            const channel = guild_with_ben_reading();
            const a = harness.bridge, b = harness.second_bridge, w = two.first, v = two.second;
            // ann denies "Send messages" to everyone in the channel, from its overwrite editor.
            drive.tab(w, 1);
            drive.click_in(w, "ChannelEntry_general", "ChannelPermsButton");
            drive.click_found(() => drive.shown_in(w, "OverwriteRow_Send messages", "OverwriteSegment_Deny"),
                              "the Deny of Send messages");
            tryVerify(() => harness.requests_to("PUT", "/channels/" + channel + "/overwrites") === 1, 10000, "the denial is saved");

            send(v, "can anyone hear me");
            refused_with(v, b, "can anyone hear me", "Could not send the message: You cannot send messages in this channel");
            compare(harness.stored_messages(channel), 0);

            // Allowed again: the same words go, and ann reads them.
            drive.click_found(() => drive.shown_in(w, "OverwriteRow_Send messages", "OverwriteSegment_Inherit"),
                              "the Inherit of Send messages");
            tryVerify(() => harness.request_log().some(l => l.startsWith("DELETE /channels/" + channel + "/overwrites/")),
                      10000, "the overwrite goes");
            two.activate(v);
            harness.key_click(v, Qt.Key_Return);
            tryCompare(b.conversation, "chat_error", "", 10000);
            tryVerify(() => harness.stored_messages(channel) === 1, 10000, "the message is stored");
            arrives_for_ann(channel, "can anyone hear me");
        }

        function test_a_member_muted_in_the_server_is_refused_until_unmuted() {
            const channel = guild_with_ben_reading();
            const b = harness.second_bridge, w = two.first, v = two.second;
            drive.tab(w, 2);
            tryVerify(() => drive.shown(w, "MemberCard_ben") !== null, 10000, "ben is listed");
            drive.click_in(w, "MemberCard_ben", "Mute1hButton");
            tryCompare(harness.bridge, "toast_text", "Member muted for 1h", 10000);

            send(v, "let me speak");
            refused_with(v, b, "let me speak", "Could not send the message: You are muted in this server");
            compare(harness.stored_messages(channel), 0);

            drive.click_in(w, "MemberCard_ben", "UnmuteButton");
            tryCompare(harness.bridge, "toast_text", "Member unmuted", 10000);
            two.activate(v);
            harness.key_click(v, Qt.Key_Return);
            tryCompare(b.conversation, "chat_error", "", 10000);
            arrives_for_ann(channel, "let me speak");
        }

        // Banned by the staff, ben is signed out of the window he is using, and his sign-in is
        // refused with the reason.
        function test_a_banned_members_client_is_signed_out_and_refused() {
            guild_with_ben_reading();
            const b = harness.second_bridge, v = two.second;
            harness.make_staff("ann", "admin");
            harness.backend_call("ann", "admin:setBanned", {userId: harness.user_id("ben"), banned: true});
            tryCompare(b, "app_screen", 0, 10000);
            b.set_auth_mode(0);
            b.auth_username_edited("ben");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "auth_error", "This account is banned", 10000);
            compare(b.app_screen, 0);
        }
    }
}
