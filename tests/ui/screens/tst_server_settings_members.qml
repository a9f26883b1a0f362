import QtQuick
import QtTest
import Quorvane

// The server settings window's Members, Invites and Danger Zone tabs on the real window against
// the real core and the loopback backend: ann owns the server, ben joins it on a second client.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ServerSettingsMembers"
        when: windowShown

        property TwoClients two: TwoClients { test: test }
        property ServerSettingsDriver drive: ServerSettingsDriver { test: test }

        function init() { harness.restart_two(); }

        //! ann owns "Guild" with its settings open; ben joins it unless `alone`.
        function pair(alone) {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            const id = drive.create_server(a, "Guild");
            drive.open_settings(two.first, a, id);
            tryVerify(() => a.server_settings.server_invite_code_text !== "", 10000, "the invite code is known");
            if (alone) return id;
            b.home.join_code_changed(a.server_settings.server_invite_code_text);
            b.home.join_server();
            drive.server_id(b, "Guild");
            drive.open_settings(two.second, b, id);
            return id;
        }
        function names(model) { return harness.row_values(model, "name"); }
        function chip(w, name) { return drive.shown_in(w, "MemberCard_ben", "RoleChip_" + name); }

        function test_owner_grants_takes_mutes_and_kicks_and_the_member_sees_no_moderation() {
            const id = pair();
            const a = harness.bridge, b = harness.second_bridge, w = two.first, v = two.second;
            const ben = harness.user_id("ben");
            a.server_settings.new_role_name_changed("Helpers");
            a.server_settings.create_role();
            tryVerify(() => names(a.server_settings.role_list).indexOf("Helpers") >= 0, 10000);

            drive.tab(w, 2);
            tryVerify(() => drive.shown(w, "MemberCard_ben") !== null, 10000, "ben is listed");
            compare(drive.shown(w, "MembersCaption").text, "Members (2)");
            verify(drive.shown_in(w, "MemberCard_ann", "OwnerBadge"));
            verify(!drive.shown_in(w, "MemberCard_ann", "MemberActionBar"));
            compare(drive.shown_in(w, "MemberCard_ben", "MemberDetail").text, "@ben \u00B7 Member");

            // Grant and take a role from the member's chips.
            drive.click_in(w, "MemberCard_ben", "RoleListToggle");
            tryVerify(() => chip(w, "Helpers") !== null, 10000, "the role list opens");
            compare(drive.shown_in(w, "MemberCard_ben", "RoleListToggle").label, "Close");
            compare(chip(w, "Helpers").label, "+ Helpers");
            drive.click_found(() => chip(w, "Helpers"), "chip(w, 'Helpers')");
            tryVerify(() => chip(w, "Helpers") && chip(w, "Helpers").label === "\u2713 Helpers", 10000, "the role is granted");
            tryCompare(drive.shown_in(w, "MemberCard_ben", "MemberDetail"), "text", "@ben \u00B7 Helpers", 10000);
            drive.click_found(() => chip(w, "Helpers"), "chip(w, 'Helpers')");
            tryVerify(() => chip(w, "Helpers") && chip(w, "Helpers").label === "+ Helpers", 10000, "the role is taken");

            // Mute for an hour and unmute.
            drive.click_in(w, "MemberCard_ben", "Mute1hButton");
            tryVerify(() => harness.requests_to("POST", "/servers/" + id + "/members/" + ben + "/mute") === 1, 10000);
            tryVerify(() => a.toast_text !== "", 10000);
            drive.click_in(w, "MemberCard_ben", "UnmuteButton");
            tryVerify(() => harness.requests_to("DELETE", "/servers/" + id + "/members/" + ben + "/mute") === 1, 10000);

            // The member has neither right: names only, and no role editor on the Roles tab.
            drive.tab(v, 2);
            tryVerify(() => drive.shown(v, "MemberCard_ann") !== null, 10000);
            verify(!drive.shown(v, "MemberActionBar"));
            verify(!drive.shown(v, "KickButton"));

            // A chip whose change is on its way takes no second click.
            harness.stall("PUT", "/servers/{}/members/{}/roles");
            const roles_path = "/servers/" + id + "/members/" + ben + "/roles";
            const before = harness.requests_to("PUT", roles_path);
            drive.click_found(() => chip(w, "Helpers"), "chip(w, 'Helpers')");
            tryVerify(() => chip(w, "Helpers").busy, 10000, "the chip waits for its change");
            drive.click_found(() => chip(w, "Helpers"), "chip(w, 'Helpers')");
            a.server_settings.toggle_member_role(ben, id_of_role(a, "Helpers"));
            tryVerify(() => harness.requests_to("PUT", roles_path) === before + 1, 10000);
            wait(100);
            compare(harness.requests_to("PUT", roles_path), before + 1);
            harness.clear_answers();

            drive.click_in(w, "MemberCard_ben", "KickButton");
            tryVerify(() => drive.shown(w, "MemberCard_ben") === null, 10000, "ben leaves the list");
            tryCompare(drive.shown(w, "MembersCaption"), "text", "Members (1)");
        }
        function id_of_role(bridge, name) { return harness.row_values(bridge.server_settings.role_list, "id")[names(bridge.server_settings.role_list).indexOf(name)]; }

        function test_invite_qr_link_and_paused_invites_refuse_a_join() {
            const id = pair(true);
            const a = harness.bridge, b = harness.second_bridge, w = two.first, v = two.second;
            drive.tab(w, 4);
            tryVerify(() => drive.shown(w, "InviteCodeText") !== null, 10000);
            const code = a.server_settings.server_invite_code_text;
            compare(drive.shown(w, "InviteCodeText").text, code);
            drive.click(w, "CopyInviteLinkButton");
            tryCompare(a, "toast_text", "Invite link copied", 10000);
            drive.click(w, "InviteQrToggle");
            tryVerify(() => drive.shown(w, "InviteQrImage") !== null, 10000, "the QR code shows");
            tryCompare(drive.shown(w, "InviteQrImage"), "status", Image.Ready, 10000);
            compare(drive.shown(w, "InviteQrToggle").label, "Hide QR");
            drive.click(w, "InviteQrToggle");
            tryVerify(() => drive.shown(w, "InviteQrImage") === null, 10000);

            drive.click(w, "InvitesPausedSwitch");
            tryCompare(a.server_settings, "server_invites_paused", true, 10000);
            verify(drive.shown(w, "InvitesPausedSwitch").on);
            b.home.join_code_changed(code);
            b.home.join_server();
            tryCompare(b.home, "server_error", "Could not join the server: Invites are paused", 10000);
            verify(names(b.home.servers).indexOf("Guild") < 0);

            drive.click(w, "InvitesPausedSwitch");
            tryCompare(a.server_settings, "server_invites_paused", false, 10000);
            b.home.join_server();
            drive.server_id(b, "Guild");
            drive.open_settings(v, b, id);
            drive.tab(v, 4);
            // The code is the owner's to share: a member is given none, and no switch.
            tryVerify(() => drive.shown(v, "InvitesPausedText") !== null, 10000);
            compare(drive.shown(v, "InvitesPausedText").text, "Invites are open.");
            verify(!drive.shown(v, "InviteCodePanel"));
            verify(drive.shown(v, "InviteOwnerOnlyHint"));
            verify(!drive.shown(v, "InviteLoadingText"));
            verify(!drive.shown(v, "InvitesPausedSwitch"));
        }

        function test_owner_hands_the_server_to_a_member() {
            pair();
            const a = harness.bridge, b = harness.second_bridge, w = two.first, v = two.second;
            compare(b.server_settings.server_settings_is_owner, false);
            drive.tab(w, 2);
            tryVerify(() => drive.shown(w, "MemberCard_ben") !== null, 10000);
            // The question takes the button's own place: it neither grows nor moves.
            const transfer = () => drive.shown_in(w, "MemberCard_ben", "TransferOwnershipButton");
            tryVerify(() => transfer() !== null, 10000);
            waitForRendering(w.contentItem);
            const place = (item) => { const p = item.mapToItem(null, 0, 0); return [p.x, p.y, item.width, item.height]; };
            const before = place(transfer());
            drive.click_in(w, "MemberCard_ben", "TransferOwnershipButton");
            compare(transfer().label, "Yes, make owner");
            waitForRendering(w.contentItem);
            compare(place(transfer()), before);
            compare(harness.requests_to("POST", "/servers/" + harness.row_values(a.home.servers, "id")[0] + "/transfer"), 0);
            drive.click_in(w, "MemberCard_ben", "TransferOwnershipButton");
            tryCompare(a.server_settings, "server_settings_is_owner", false, 10000);
            verify(!drive.shown(w, "TransferOwnershipButton"));
            drive.tab(w, 0);
            tryVerify(() => drive.shown(w, "IconOwnerOnlyHint") !== null);
            verify(!drive.shown(w, "ServerNameField"));
            // The new owner's client learns it.
            tryCompare(b.server_settings, "server_settings_is_owner", true, 10000);
            tryVerify(() => drive.shown(v, "ServerNameField") !== null, 10000);
        }

        function test_owner_deletes_the_server_after_a_question_and_the_result_names_it() {
            const id = pair();
            const a = harness.bridge, b = harness.second_bridge, w = two.first, v = two.second;
            drive.tab(v, 5);
            tryVerify(() => drive.shown(v, "DeleteOwnerOnlyHint") !== null);
            verify(!drive.shown(v, "DeleteServerButton"));

            drive.tab(w, 5);
            drive.click(w, "DeleteServerButton");
            tryVerify(() => drive.shown(w, "DeleteServerConfirm") !== null);
            drive.click(w, "DeleteServerCancelButton");
            tryVerify(() => drive.shown(w, "DeleteServerButton") !== null);
            compare(harness.requests_to("DELETE", "/servers/" + id), 0);

            // A refused deletion names the server it was for and shows the button again.
            harness.answer("DELETE", "/servers/{}", 500, "{\"error\": \"Storage offline\"}");
            drive.click(w, "DeleteServerButton");
            drive.click(w, "DeleteServerYesButton");
            tryVerify(() => a.server_settings.server_settings_status.startsWith("Could not delete \"Guild\": ")
                             && a.server_settings.server_settings_status.endsWith("Storage offline"), 10000, "the failure names the server");
            verify(a.server_settings.server_settings_status_is_error);
            tryVerify(() => drive.shown(w, "DeleteServerButton") !== null);
            harness.clear_answers();

            // While the deletion runs both answers are held and a repeat sends nothing.
            harness.stall("DELETE", "/servers/{}");
            drive.click(w, "DeleteServerButton");
            drive.click(w, "DeleteServerYesButton");
            tryCompare(a.server_settings, "server_deleting", true, 10000);
            verify(!drive.shown(w, "DeleteServerYesButton").enabled);
            verify(!drive.shown(w, "DeleteServerCancelButton").enabled);
            drive.click_found(() => drive.shown(w, "DeleteServerYesButton"), "drive.shown(w, 'DeleteServerYesButton')");
            a.server_settings.delete_server();
            a.server_settings.toggle_delete_server_confirm();
            wait(100);
            verify(drive.shown(w, "DeleteServerConfirm"));
            compare(harness.requests_to("DELETE", "/servers/" + id), 2);
        }

        //! `b` on its home view with the channel `label` of the selected server open.
        function read_channel(w, b, label) {
            if (b.app_screen === 5) b.home.toggle_server_settings();
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => harness.row_values(b.home.text_channels, "label").indexOf(label) >= 0, 10000, label + " is listed");
            b.home.select_channel(harness.row_values(b.home.text_channels, "id")[harness.row_values(b.home.text_channels, "label").indexOf(label)]);
            tryCompare(b.conversation, "chat_title", label, 10000);
            tryVerify(() => two.part(w, "ConversationView") !== null, 10000, label + " is open");
        }
        //! The view of `b` is home: no channel, no server, and `why` said.
        function taken_home(w, b, why) {
            tryCompare(b, "toast_text", why, 10000);
            tryCompare(b.conversation, "chat_conversation_id", "");
            verify(!two.part(w, "ConversationView"));
            verify(two.part(w, "WelcomePane"));
            compare(b.home.section, 0);
            compare(b.app_screen, 2);
        }

        // When the server goes for a member (removed, or the server deleted), the member's open
        // channel closes and the view goes home, saying why; so does the owner's own deletion.
        function test_a_server_that_goes_closes_its_channel_and_goes_home_saying_why() {
            const id = pair();
            const a = harness.bridge, b = harness.second_bridge, w = two.first, v = two.second;
            a.server_settings.server_settings_new_channel_name_changed("general");
            a.server_settings.server_settings_create_channel();
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("general") >= 0, 10000);
            read_channel(v, b, "general");

            // Kicked: out of the server's channel and home.
            drive.tab(w, 2);
            tryVerify(() => drive.shown(w, "MemberCard_ben") !== null, 10000, "ben is listed");
            drive.click_in(w, "MemberCard_ben", "KickButton");
            taken_home(v, b, "You are no longer a member of \"Guild\"");
            verify(names(b.home.servers).indexOf("Guild") < 0);

            // Back in, reading, when the owner deletes the server.
            b.home.join_code_changed(a.server_settings.server_invite_code_text);
            b.home.join_server();
            drive.server_id(b, "Guild");
            b.home.select_server(id);
            read_channel(v, b, "general");
            const w2 = two.first;
            if (a.app_screen !== 5) a.home.toggle_server_settings();
            tryCompare(a, "app_screen", 5, 10000);
            drive.tab(w2, 5);
            drive.click(w2, "DeleteServerButton");
            drive.click(w2, "DeleteServerYesButton");
            taken_home(v, b, "You are no longer a member of \"Guild\"");
            // The owner's own window leaves it too, with its own words.
            taken_home(w, a, "Deleted \"Guild\"");
        }

        // The owner reading a channel of the server it deletes elsewhere (another device) is taken
        // home in the same way.
        function test_the_owner_reading_a_channel_of_its_deleted_server_is_taken_home() {
            const id = pair(true);
            const a = harness.bridge, w = two.first;
            a.server_settings.server_settings_new_channel_name_changed("general");
            a.server_settings.server_settings_create_channel();
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("general") >= 0, 10000);
            read_channel(w, a, "general");
            harness.backend_call("ann", "servers:deleteServer", {serverId: id});
            taken_home(w, a, "You are no longer a member of \"Guild\"");
        }

        function test_a_deleted_server_leaves_with_a_toast_that_names_it() {
            const id = pair(true);
            const a = harness.bridge, w = two.first;
            drive.tab(w, 5);
            drive.click(w, "DeleteServerButton");
            drive.click(w, "DeleteServerYesButton");
            tryCompare(a, "toast_text", "Deleted \"Guild\"", 10000);
            tryCompare(a, "app_screen", 2);
            tryVerify(() => names(a.home.servers).indexOf("Guild") < 0, 10000);
        }
    }
}
