import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The server settings window on the real window against the real core and the loopback backend:
// the owner edits the server's name, icon, custom address, channels, overwrites and roles while a
// member, on a second client, sees only what its rights allow.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ServerSettings"
        when: windowShown

        property TwoClients two: TwoClients { test: test }
        property ServerSettingsDriver drive: ServerSettingsDriver { test: test }

        function init() { harness.restart_two(); }

        //! ann owns "Guild" and ben has joined it with its invite code; both have its settings open.
        function pair() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            const id = drive.create_server(a, "Guild");
            drive.open_settings(two.first, a, id);
            tryVerify(() => a.server_settings.server_invite_code_text !== "", 10000, "the invite code is known");
            b.home.join_code_changed(a.server_settings.server_invite_code_text);
            b.home.join_server();
            drive.server_id(b, "Guild");
            drive.open_settings(two.second, b, id);
            return id;
        }
        function names(model) { return harness.row_values(model, "name"); }
        function id_of(model, name) { return harness.row_values(model, "id")[names(model).indexOf(name)]; }

        function test_owner_renames_and_sets_the_icon_and_the_member_only_reads() {
            pair();
            const a = harness.bridge, b = harness.second_bridge, w = two.first, v = two.second;
            tryVerify(() => drive.shown(v, "ServerNamePart") !== null);
            compare(drive.shown(v, "ServerNamePart").text, "Guild");
            verify(drive.shown(v, "RenameOwnerOnlyHint"));
            verify(drive.shown(v, "IconOwnerOnlyHint"));
            verify(!drive.shown(v, "ServerNameField"));
            verify(!drive.shown(v, "UploadIconButton"));
            compare(drive.shown(w, "HeaderTitle").text, "Guild \u00B7 Settings");
            // Neither has a custom address field, and the navigation promises none.
            for (const win of [w, v])
                compare(drive.shown_in(win, "TabRow0", "TabSubtitle").text, "Name, icon");

            // A blank name asks for one; it is a prompt, not a failure.
            drive.type_into(w, "ServerNameInput", "   ");
            drive.click(w, "SaveNameButton");
            tryCompare(a.server_settings, "server_settings_status", "Enter a server name");
            compare(a.server_settings.server_settings_status_is_error, false);
            verify(!drive.shown(w, "StatusPanel").error);

            // Return saves too; the name goes without its blanks, the field keeps them.
            drive.type_into(w, "ServerNameInput", "  Guild Hall ");
            harness.key_click(w, Qt.Key_Return);
            tryCompare(a.server_settings, "server_settings_name", "Guild Hall", 10000);
            tryCompare(a, "toast_text", "Server name updated");
            compare(a.server_settings.server_settings_status, "");
            compare(a.server_settings.server_settings_name_input, "  Guild Hall ");
            verify(!drive.shown(w, "StatusPanel"));
            compare(drive.shown(w, "HeaderTitle").text, "Guild Hall \u00B7 Settings");

            // A file over 2 MiB is refused before any upload, as a failure.
            harness.choose_file(harness.write_image_file("big.png", 64, 64, 2097153));
            drive.click(w, "UploadIconButton");
            tryCompare(a.server_settings, "server_settings_status", "Icon must be under 2MB");
            verify(a.server_settings.server_settings_status_is_error);
            verify(drive.shown(w, "StatusPanel").error);
            verify(!drive.shown(w, "RemoveIconButton"));

            harness.choose_file(harness.write_image_file("icon.png", 64, 64, 4000));
            drive.click(w, "UploadIconButton");
            tryVerify(() => a.server_settings.server_settings_icon !== "", 10000, "the icon arrives");
            tryCompare(a, "toast_text", "Server icon updated");
            tryVerify(() => drive.shown(w, "ServerIconImage") !== null);
            verify(!drive.shown(w, "ServerIconPreview"));
            drive.click(w, "RemoveIconButton");
            tryCompare(a.server_settings, "server_settings_icon", "", 10000);
            tryCompare(a, "toast_text", "Server icon removed");
            tryVerify(() => drive.shown(w, "ServerIconPreview") !== null);
            verify(!drive.shown(w, "RemoveIconButton"));
        }

        function test_platform_staff_sets_clears_and_meets_a_taken_custom_url() {
            harness.add_user("ann", "secret-pass-1", "ann@example.org", true);
            harness.make_staff("ann", "admin");
            const w = two.open_window(main_window, root, harness.bridge);
            const a = harness.bridge;
            two.sign_in(a, "ann");
            const other = drive.create_server(a, "Other");
            drive.open_settings(w, a, other);
            compare(drive.shown_in(w, "TabRow0", "TabSubtitle").text, "Name, icon, vanity URL");
            verify(drive.shown(w, "CustomSlugPlaceholder"));
            verify(!drive.shown(w, "CustomUrlReadOnlySlot"));
            verify(!drive.shown(w, "CustomUrlSavedLine"));
            // In front of the field, the link form the client itself opens.
            compare(drive.shown(w, "CustomUrlPrefix").text, "ozmira://join/");
            drive.type_into(w, "CustomSlugInput", " taken-one ");
            compare(drive.shown(w, "CustomUrlSavedLine").text, "Not saved yet");
            drive.click(w, "SaveCustomUrlButton");
            tryCompare(a, "toast_text", "URL set: /taken-one", 10000);
            compare(a.server_settings.server_settings_slug, "taken-one");
            compare(a.server_settings.server_settings_slug_input, "taken-one");
            verify(a.server_settings.server_settings_summary.endsWith(" \u00B7 /taken-one"));
            // The card itself says the address is saved, for as long as it holds.
            tryCompare(drive.shown(w, "CustomUrlSavedLine"), "text", "Saved: ozmira://join/taken-one");
            // The field shows the address in force, now and when the settings open again.
            tryCompare(drive.shown(w, "CustomSlugInput"), "text", "taken-one");
            a.home.toggle_server_settings();
            tryCompare(a, "app_screen", 2);
            drive.open_settings(w, a, other);
            tryCompare(drive.shown(w, "CustomSlugInput"), "text", "taken-one");
            a.home.toggle_server_settings();
            tryCompare(a, "app_screen", 2);

            const id = drive.create_server(a, "Guild");
            drive.open_settings(w, a, id);
            // Another server's address: the backend refuses it, and the line reads as a failure
            // although no word of it says so.
            drive.type_into(w, "CustomSlugInput", "Taken-One");
            harness.key_click(w, Qt.Key_Return);
            tryCompare(a.server_settings, "server_settings_status", "Slug already taken", 10000);
            verify(a.server_settings.server_settings_status_is_error);
            verify(drive.shown(w, "StatusPanel").error);
            compare(a.server_settings.server_settings_slug, "");
            compare(a.server_settings.server_settings_slug_input, "Taken-One");
            compare(drive.shown(w, "CustomUrlSavedLine").text, "Not saved yet");

            drive.type_into(w, "CustomSlugInput", "guild");
            drive.click(w, "SaveCustomUrlButton");
            tryCompare(a, "toast_text", "URL set: /guild", 10000);
            compare(a.server_settings.server_settings_slug, "guild");
            tryCompare(drive.shown(w, "CustomUrlSavedLine"), "text", "Saved: ozmira://join/guild");
            // An edit not saved yet says which address still holds.
            drive.type_into(w, "CustomSlugInput", "guild-2");
            compare(drive.shown(w, "CustomUrlSavedLine").text, "Not saved yet \u2014 in effect: ozmira://join/guild");
            drive.type_into(w, "CustomSlugInput", "guild");

            // A member who is not staff reads the address and cannot change it.
            harness.add_user("ben", "secret-pass-1", "ben@example.org", true);
            const v = two.open_window(main_window, root, harness.second_bridge);
            const b = harness.second_bridge;
            two.sign_in(b, "ben");
            b.home.join_code_changed(a.server_settings.server_invite_code_text);
            b.home.join_server();
            drive.server_id(b, "Guild");
            drive.open_settings(v, b, id);
            tryVerify(() => drive.shown(v, "CustomUrlPath") !== null, 10000);
            compare(drive.shown(v, "CustomUrlPath").text, "/guild");
            compare(drive.shown_in(v, "TabRow0", "TabSubtitle").text, "Name, icon, custom URL");
            verify(!drive.shown(v, "CustomUrlEditorSlot"));
            verify(!drive.shown(v, "CustomSlugInput"));

            drive.click(w, "ClearCustomUrlButton");
            tryCompare(a, "toast_text", "Custom URL cleared", 10000);
            compare(a.server_settings.server_settings_slug, "");
            compare(a.server_settings.server_settings_slug_input, "");
            tryCompare(drive.shown(w, "CustomSlugInput"), "text", "");
            verify(!drive.shown(w, "CustomUrlSavedLine"));
            tryVerify(() => drive.shown(v, "CustomUrlReadOnlySlot") === null, 10000, "the member's panel goes with the address");
        }

        // Rename pressed right after a channel was made: what is typed next goes into the rename
        // field, and Enter renames instead of making another channel from the create row.
        function test_the_rename_field_takes_the_keyboard_when_it_opens() {
            two.open(main_window, root, "ann", "ben");
            const a = harness.bridge, w = two.first;
            drive.open_settings(w, a, drive.create_server(a, "Guild"));
            drive.tab(w, 1);
            drive.type_into(w, "NewChannelNameInput", "news");
            drive.click(w, "CreateChannelButton");
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("news") >= 0, 10000);
            drive.click_in(w, "ChannelEntry_news", "ChannelRenameButton");
            tryVerify(() => drive.shown_in(w, "ChannelEntry_news", "ChannelRenameForm") !== null);
            tryVerify(() => drive.shown(w, "ChannelRenameInput").activeFocus, 5000, "the rename field has the keyboard");
            harness.type_text(w, "-desk");
            harness.key_click(w, Qt.Key_Return);
            tryCompare(a, "toast_text", "Channel renamed", 10000);
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("news-desk") >= 0, 10000);
            compare(names(a.server_settings.server_settings_channels).length, 1);
        }

        function test_owner_creates_moves_renames_and_deletes_channels() {
            pair();
            const a = harness.bridge, b = harness.second_bridge, w = two.first, v = two.second;
            drive.tab(v, 1);
            tryVerify(() => drive.shown(v, "ManageChannelsHint") !== null);
            verify(!drive.shown(v, "CreateChannelRow"));
            drive.tab(w, 1);
            tryVerify(() => drive.shown(w, "ChannelListEmptyText") !== null);
            compare(drive.shown(w, "ChannelListCaption").text, "All channels (0)");

            // A text channel's name is made a slug as it is typed; Return creates it.
            drive.type_into(w, "NewChannelNameInput", "Dev Talk!");
            tryCompare(a.server_settings, "server_settings_new_channel_name", "dev-talk");
            harness.key_click(w, Qt.Key_Return);
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("dev-talk") >= 0, 10000);
            drive.type_into(w, "NewChannelNameInput", "news");
            drive.click(w, "CreateChannelButton");
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("news") >= 0, 10000);
            drive.click(w, "ChannelKindToggle");
            tryCompare(a.server_settings, "server_settings_new_channel_voice", true);
            drive.type_into(w, "NewChannelNameInput", "Lounge Room");
            drive.click(w, "CreateChannelButton");
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("Lounge Room") >= 0, 10000);
            tryCompare(drive.shown(w, "ChannelListCaption"), "text", "All channels (3)");
            verify(!drive.shown(w, "ChannelListEmptyText"));

            // Text channels move among themselves; the lone voice channel has no arrow.
            verify(!drive.shown_in(w, "ChannelEntry_Lounge Room", "ChannelMoveUpButton"));
            verify(!drive.shown_in(w, "ChannelEntry_dev-talk", "ChannelMoveUpButton"));
            drive.click_in(w, "ChannelEntry_news", "ChannelMoveUpButton");
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("news") < names(a.server_settings.server_settings_channels).indexOf("dev-talk"),
                      10000, "news moves above dev-talk");

            drive.click_in(w, "ChannelEntry_news", "ChannelRenameButton");
            tryCompare(a.server_settings, "channel_rename_text", "news");
            verify(drive.shown_in(w, "ChannelEntry_news", "ChannelRenameForm"));
            drive.type_into(w, "ChannelRenameInput", " updates ");
            drive.click(w, "ChannelRenameSaveButton");
            tryCompare(a, "toast_text", "Channel renamed", 10000);
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("updates") >= 0, 10000);

            // The member sees the list follow, without a button.
            tryVerify(() => names(b.server_settings.server_settings_channels).indexOf("updates") >= 0, 10000, "the member's list follows");
            tryVerify(() => drive.shown(v, "ChannelEntry_updates") !== null);
            for (const button of ["ChannelRenameButton", "ChannelDeleteButton", "ChannelMoveUpButton",
                                  "ChannelMoveDownButton", "ChannelPermsButton"])
                verify(!drive.shown(v, button), button + " is not offered to the member");

            // Delete asks first; Cancel keeps the channel.
            const updates = id_of(a.server_settings.server_settings_channels, "updates");
            drive.click_in(w, "ChannelEntry_updates", "ChannelDeleteButton");
            tryVerify(() => drive.shown_in(w, "ChannelEntry_updates", "ChannelDeleteQuestion") !== null);
            compare(harness.requests_to("DELETE", "/channels/" + updates), 0);
            drive.click_in(w, "ChannelEntry_updates", "ChannelDeleteCancelButton");
            tryCompare(a.server_settings, "channel_delete_confirm_id", "");
            drive.click_in(w, "ChannelEntry_updates", "ChannelDeleteButton");
            drive.click_in(w, "ChannelEntry_updates", "ChannelDeleteConfirmButton");
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("updates") < 0, 10000, "the channel goes");
            tryCompare(a.server_settings, "channel_deleting_id", "", 10000);
            compare(harness.requests_to("DELETE", "/channels/" + updates), 1);
            tryVerify(() => names(b.server_settings.server_settings_channels).indexOf("updates") < 0, 10000, "and goes for the member");

            // While a deletion runs, another is not started and a repeat sends nothing.
            const lounge = id_of(a.server_settings.server_settings_channels, "Lounge Room");
            harness.stall("DELETE", "/channels/{}");
            drive.click_in(w, "ChannelEntry_Lounge Room", "ChannelDeleteButton");
            drive.click_in(w, "ChannelEntry_Lounge Room", "ChannelDeleteConfirmButton");
            tryCompare(a.server_settings, "channel_deleting_id", lounge);
            tryCompare(drive.shown_in(w, "ChannelEntry_Lounge Room", "ChannelDeleteButton"), "label", "Deleting\u2026");
            a.server_settings.delete_channel(lounge);
            drive.click_found(() => drive.shown_in(w, "ChannelEntry_dev-talk", "ChannelDeleteButton"), "drive.shown_in(w, 'ChannelEntry_dev-talk', 'ChannelDeleteButton')");
            wait(100);
            compare(a.server_settings.channel_delete_confirm_id, "");
            compare(harness.requests_to("DELETE", "/channels/" + lounge), 1);
            compare(harness.requests_to("DELETE", "/channels/" + id_of(a.server_settings.server_settings_channels, "dev-talk")), 0);
        }

        function test_each_overwrite_segment_sets_its_state_and_a_refused_save_rolls_back() {
            pair();
            const a = harness.bridge, w = two.first, v = two.second;
            drive.tab(w, 1);
            drive.type_into(w, "NewChannelNameInput", "general");
            drive.click(w, "CreateChannelButton");
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("general") >= 0, 10000);
            const channel = id_of(a.server_settings.server_settings_channels, "general");
            drive.tab(v, 1);
            tryVerify(() => drive.shown(v, "ChannelEntry_general") !== null, 10000);
            verify(!drive.shown(v, "ChannelPermsButton"));

            drive.click_in(w, "ChannelEntry_general", "ChannelPermsButton");
            drive.click(w, "OverwriteRolePill_everyone");
            tryVerify(() => harness.row_values(a.server_settings.server_settings_overwrite_roles, "selected")[0] === "true", 10000,
                      "the role is chosen");
            compare(drive.shown_in(w, "ChannelEntry_general", "ChannelPermsButton").label, "Close perms");
            verify(drive.shown(w, "OverwriteHeader").text.startsWith("Overwrites for #general"));
            // The two captions: the role row's, and the grid's saying what a segment does.
            compare(drive.shown(w, "OverwriteRoleCaption").text, "Role");
            compare(drive.shown(w, "OverwritePermissionsCaption").text,
                    "Permissions (click \u2014 to inherit, \u2713 to allow, \u2715 to deny)");
            const state_of = (label) => harness.row_values(a.server_settings.overwrite_grid, "state")[names(a.server_settings.overwrite_grid).indexOf(label)];
            const segment = (label, which) => drive.shown_in(w, "OverwriteRow_" + label, "OverwriteSegment_" + which);
            const put = "/channels/" + channel + "/overwrites";
            compare(state_of("Send messages"), "0");
            compare(state_of("Manage channels"), "0");
            // ✕ on an inherited permission denies it: the owner who denies both to everyone
            // denies both.
            for (const label of ["Send messages", "Manage channels"]) {
                drive.click_found(() => segment(label, "Deny"), label + " \u2715");
                tryVerify(() => state_of(label) === "2", 5000, label + " is denied");
                verify(segment(label, "Deny").lit);
                verify(!segment(label, "Allow").lit);
            }
            verify(drive.shown(w, "OverwriteRolePill_everyone").label.endsWith(" *"));
            // Reopened, the editor shows what the backend keeps: both denied.
            tryVerify(() => harness.requests_to("PUT", put) >= 2, 10000, "both denials are saved");
            drive.click_in(w, "ChannelEntry_general", "ChannelPermsButton");
            tryVerify(() => drive.shown(w, "OverwriteEditorSlot") === null, 5000, "Close perms closes the grid");
            drive.click_in(w, "ChannelEntry_general", "ChannelPermsButton");
            tryVerify(() => state_of("Send messages") === "2" && state_of("Manage channels") === "2", 10000,
                      "the backend kept both denials");
            // ✓ and — move it straight to their own state; the lit segment changes nothing.
            drive.click_found(() => segment("Send messages", "Allow"), "Send messages \u2713");
            tryVerify(() => state_of("Send messages") === "1", 5000, "Send messages is allowed");
            tryVerify(() => harness.requests_to("PUT", put) >= 3, 10000, "the Allow is saved");
            const saves = harness.requests_to("PUT", put);
            mouseClick(segment("Send messages", "Allow"));
            wait(100);
            compare(state_of("Send messages"), "1");
            compare(harness.requests_to("PUT", put), saves);
            drive.click_found(() => segment("Send messages", "Inherit"), "Send messages \u2014");
            tryVerify(() => state_of("Send messages") === "0", 5000, "Send messages inherits again");
            drive.click_found(() => segment("Manage channels", "Inherit"), "Manage channels \u2014");
            tryVerify(() => state_of("Manage channels") === "0", 5000, "Manage channels inherits again");
            tryVerify(() => !drive.shown(w, "OverwriteRolePill_everyone").label.endsWith(" *"), 5000, "the mark goes");
            // The saves go in turn, so the backend ends with no overwrite, as the grid shows.
            const writes = () => harness.request_log().filter(l => !l.startsWith("GET ") && l.indexOf(put) >= 0);
            tryVerify(() => writes().length > 0 && writes().pop().startsWith("DELETE "), 10000,
                      "the last save takes the overwrite away");

            // A save the backend refuses takes the segment back to what the backend keeps.
            harness.answer("PUT", "/channels/{}/overwrites", 403, "{\"error\": \"Missing permission\"}");
            drive.click_found(() => segment("Send messages", "Deny"), "Send messages \u2715");
            tryCompare(a.server_settings, "server_settings_status", "Could not change the channel's permission: Missing permission", 10000);
            verify(a.server_settings.server_settings_status_is_error);
            tryVerify(() => state_of("Send messages") === "0", 10000, "the refused Deny is rolled back");
            harness.clear_answers();

            // A switch the backend keeps no bit for has no strip, and says why.
            verify(drive.shown_in(w, "OverwriteRow_View channels", "OverwriteLockedReason"));
            verify(!drive.shown_in(w, "OverwriteRow_View channels", "OverwriteStrip"));

            drive.click_in(w, "ChannelEntry_general", "ChannelPermsButton");
            tryVerify(() => drive.shown(w, "OverwriteEditorSlot") === null, 5000, "Close perms closes the grid");
        }

        function test_owner_creates_edits_colours_and_deletes_a_role() {
            pair();
            const a = harness.bridge, b = harness.second_bridge, w = two.first, v = two.second;
            drive.tab(v, 3);
            tryVerify(() => drive.shown(v, "RoleRow_everyone") !== null, 10000);
            verify(!drive.shown(v, "AddRoleRow"));
            verify(!drive.shown(v, "RoleEditButton"));
            drive.tab(w, 3);
            drive.type_into(w, "NewRoleNameInput", "Mods");
            drive.click(w, "AddRoleButton");
            tryCompare(a, "toast_text", "Role created", 10000);
            tryVerify(() => drive.shown(w, "RoleRow_Mods") !== null, 10000);
            compare(a.server_settings.new_role_name, "");

            drive.click_in(w, "RoleRow_Mods", "RoleEditButton");
            tryVerify(() => drive.shown_in(w, "RoleRow_Mods", "RoleEditorSlot") !== null);
            compare(a.server_settings.role_name_input, "Mods");
            drive.type_into(w, "RoleNameInput", "Moderators");
            drive.click(w, "SaveRoleButton");
            tryVerify(() => names(a.server_settings.role_list).indexOf("Moderators") >= 0, 10000, "the new name is stored");
            tryVerify(() => drive.shown(w, "RoleRow_Moderators") !== null);

            const pink = Theme.role_colors[6];
            drive.click(w, "RoleColorSwatch_" + pink);
            tryCompare(a.server_settings, "editing_role_color", pink, 10000);

            const kick = names(a.server_settings.editing_role_permissions).indexOf("Kick members");
            const granted = () => harness.row_values(a.server_settings.editing_role_permissions, "granted")[kick];
            compare(granted(), "false");
            drive.click_in(w, "RolePermission_Kick members", "RolePermissionSwitch");
            tryVerify(() => granted() === "true", 10000, "Kick members is granted");

            // View channels has no bit on the backend: its switch is disabled and says why.
            const view = drive.shown_in(w, "RolePermission_View channels", "RolePermissionSwitch");
            verify(!view.enabled);
            verify(drive.shown_in(w, "RolePermission_View channels", "RolePermissionLockedReason"));
            const patches = harness.requests_to("PATCH", "/roles/" + id_of(a.server_settings.role_list, "Moderators"));
            drive.click_found(() => view, "view");
            wait(100);
            compare(harness.requests_to("PATCH", "/roles/" + id_of(a.server_settings.role_list, "Moderators")), patches);

            // The member sees the role, without an editor.
            tryVerify(() => drive.shown(v, "RoleRow_Moderators") !== null, 10000);
            verify(!drive.shown(v, "RoleEditButton"));

            drive.click(w, "RoleDeleteButton");
            tryVerify(() => drive.shown(w, "RoleDeleteConfirm") !== null);
            drive.click(w, "RoleDeleteYesButton");
            tryVerify(() => names(a.server_settings.role_list).indexOf("Moderators") < 0, 10000, "the role goes");

            // The default role cannot go: its editor says so instead of offering it.
            drive.click_in(w, "RoleRow_everyone", "RoleEditButton");
            tryVerify(() => drive.shown(w, "DefaultRoleHint") !== null);
            verify(!drive.shown(w, "RoleDeleteButton"));
        }

        // Tab from wherever the keyboard is until the walk comes round again; the stops in order.
        function walk(w) {
            const stops = [];
            for (let i = 0; i < 120; ++i) {
                harness.key_click(w, Qt.Key_Tab);
                const item = w.activeFocusItem;
                if (stops.length > 0 && item === stops[0]) return stops;
                stops.push(item);
            }
            fail("Tab never came round");
        }
        function named(item, name) {
            for (let p = item; p; p = p.parent) if (p.objectName === name) return true;
            return false;
        }
        function describe(item) {
            for (let p = item; p; p = p.parent) if (p.objectName) return p.objectName;
            return String(item);
        }

        function test_every_control_is_reached_by_the_keyboard_and_named() {
            pair();
            const a = harness.bridge, w = two.first;
            a.server_settings.new_role_name_changed("Mods");
            a.server_settings.create_role();
            tryVerify(() => names(a.server_settings.role_list).indexOf("Mods") >= 0, 10000);
            a.server_settings.server_settings_new_channel_name_changed("general");
            a.server_settings.server_settings_create_channel();
            tryVerify(() => names(a.server_settings.server_settings_channels).indexOf("general") >= 0, 10000);
            tryVerify(() => harness.row_values(a.server_settings.server_settings_members, "id").length === 2, 10000);
            // The overwrite editor is open on the channel, so its segments are walked too.
            a.server_settings.open_channel_overwrites(id_of(a.server_settings.server_settings_channels, "general"));
            two.activate(w);
            const roles = [Accessible.Button, Accessible.CheckBox, Accessible.RadioButton, Accessible.EditableText];
            const pages = [
                [0, ["BackButton", "TabRow5", "UploadIconButton", "ServerNameInput", "SaveNameButton"]],
                [1, ["NewChannelNameInput", "ChannelKindToggle", "CreateChannelButton", "ChannelPermsButton",
                     "OverwriteSegment_Inherit", "OverwriteSegment_Allow", "OverwriteSegment_Deny",
                     "ChannelRenameButton"]],
                [2, ["RoleListToggle", "Mute1hButton", "Mute30dButton", "UnmuteButton", "KickButton",
                     "TransferOwnershipButton"]],
                [3, ["NewRoleNameInput", "AddRoleButton", "RoleEditButton"]],
                [4, ["CopyInviteCodeButton", "CopyInviteLinkButton", "RegenerateInviteButton", "InviteQrToggle",
                     "InvitesPausedSwitch"]],
                [5, ["DeleteServerButton"]]
            ];
            for (const [tab, parts] of pages) {
                // The tab is chosen with the keyboard: Tab to its row, then Return.
                let row = null;
                for (let i = 0; i < 120 && !row; ++i) {
                    if (w.activeFocusItem && named(w.activeFocusItem, "TabRow" + tab)) row = w.activeFocusItem;
                    else harness.key_click(w, Qt.Key_Tab);
                }
                verify(row, "Tab reaches the row of tab " + tab);
                harness.key_click(w, Qt.Key_Return);
                tryCompare(a.server_settings, "server_settings_tab", tab);
                tryVerify(() => drive.shown(w, parts[parts.length - 1]) !== null, 10000);
                const stops = walk(w);
                for (const part of parts)
                    verify(stops.some(s => named(s, part)), part + " is reached by Tab: " + stops.map(describe).join(", "));
                for (const stop of stops) {
                    const name = harness.accessible_text(stop, "name");
                    verify(name !== undefined && String(name).length > 0, describe(stop) + " has no accessible name");
                    verify(roles.indexOf(harness.accessible_role(stop)) >= 0,
                           describe(stop) + " has the role " + harness.accessible_role(stop));
                }
            }
        }
    }
}
