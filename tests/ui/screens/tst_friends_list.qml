import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The friends list in the real window against the real core and the loopback backend: the
// fields' hints, the filter tabs and the filter text, each friend row's actions (favourite,
// message, profile, remove, block with its confirmation) and the blocked list; a friend who signs
// in counts as online, and one whose program is killed goes offline.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "FriendsList"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }
        function cleanup() { UiScale.scale = 1.0; }

        // Ann, signed in, with ben and cara as friends; the Friends section open.
        function open_friends() {
            harness.add_friends("ann", "ben");
            harness.add_user("cara", "secret-pass-1", "cara@example.org", true);
            harness.befriend("ann", "cara");
            return show_friends(2);
        }
        // Ann signs in and opens the Friends section, which lists `count` friends.
        function show_friends(count) {
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("ann");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            ui.click("RailFriendsButton");
            tryVerify(() => ui.part("FriendsPanel") !== null && ui.part("FriendsPanel").opacity === 1);
            tryVerify(() => friend_rows(w).length === count, 10000);
            return w;
        }

        function friend_rows(w) { return Tree.find_all(w.contentItem, "FriendRow").filter(r => r.visible); }
        function friend(w, name) { return friend_rows(w).filter(r => r.name.endsWith(name))[0]; }
        function names(w) { return friend_rows(w).map(r => r.name); }

        function click(item) {
            verify(item, "nothing to click");
            item.forceActiveFocus(Qt.TabFocusReason);
            waitForRendering(item);
            mouseClick(item);
        }

        function test_the_hints_of_the_fields_follow_text_and_focus() {
            const w = open_friends();
            for (const [input, hint, text] of [["PeopleSearchInput", "PeopleSearchPlaceholder", "Search people or @username"],
                                               ["RequestNoteInput", "RequestNotePlaceholder", "Optional note (max 200)"],
                                               ["FriendFilterInput", "FriendFilterPlaceholder", "Filter friends"]]) {
                const field = Tree.find(w.contentItem, input);
                verify(ui.part(hint), hint + " shows on the empty field");
                compare(ui.part(hint).text, text);
                compare(harness.accessible_text(ui.part(hint), "name"), text);
                // The keyboard alone hides it, although the field is still empty.
                mouseClick(field);
                tryVerify(() => field.activeFocus);
                verify(!ui.part(hint), hint + " hides under the keyboard");
                harness.type_text(w, "x");
                harness.key_click(w, Qt.Key_Backspace);
                compare(field.text, "");
                verify(!ui.part(hint), hint + " stays hidden while the field has the keyboard");
                // Only that field's hint went; the keyboard leaving brings it back.
                ui.part("RailHomeButton").forceActiveFocus(Qt.TabFocusReason);
                tryVerify(() => ui.part(hint) !== null);
            }
            // The three fields start with the texts the state keeps when the panel comes again.
            harness.bridge.home.friend_request_note_changed("see you");
            ui.click("RailHomeButton");
            tryVerify(() => ui.part("FriendsPanel") === null);
            ui.click("RailFriendsButton");
            tryVerify(() => ui.part("FriendsPanel") !== null);
            compare(Tree.find(w.contentItem, "RequestNoteInput").text, "see you");
            verify(!ui.part("RequestNotePlaceholder"));
        }

        function test_the_tabs_and_the_filter_choose_the_rows() {
            const w = open_friends();
            const b = harness.bridge;
            compare(names(w).sort().join(), "ben,cara");
            verify(Tree.find(w.contentItem, "AllFriendsTab").selected);
            compare(ui.part("SocialCountsLine").text, "2 friends · 0 online · 0 in · 0 out");

            // Nobody is online: the Online tab leaves no row, and the empty text says so.
            click(Tree.find(w.contentItem, "OnlineFriendsTab"));
            tryCompare(b.home, "friends_tab", 1);
            tryVerify(() => friend_rows(w).length === 0);
            verify(ui.part("NoFriendsText"));
            verify(Tree.find(w.contentItem, "OnlineFriendsTab").selected);
            verify(!Tree.find(w.contentItem, "AllFriendsTab").selected);

            // A favourite: its star fills, its name gets one, and the Fav tab keeps only it.
            click(Tree.find(w.contentItem, "AllFriendsTab"));
            tryVerify(() => friend_rows(w).length === 2);
            const star = Tree.find(friend(w, "cara"), "FriendFavoriteButton");
            compare(star.label, "\u2606");
            compare(harness.accessible_text(star, "name"), "Add to favorites");
            click(star);
            tryCompare(b, "toast_text", "Added to favorites", 10000);
            tryVerify(() => friend(w, "cara").name === "\u2605 cara");
            compare(Tree.find(friend(w, "cara"), "FriendFavoriteButton").label, "\u2605");
            click(Tree.find(w.contentItem, "FavoriteFriendsTab"));
            tryCompare(b.home, "friends_tab", 2);
            tryVerify(() => names(w).join() === "\u2605 cara");
            verify(!ui.part("NoFriendsText"));
            // Clicking the selected tab again asks for it again and changes nothing.
            click(Tree.find(w.contentItem, "FavoriteFriendsTab"));
            compare(b.home.friends_tab, 2);

            // The filter text narrows the list by shown name, user name or display name.
            click(Tree.find(w.contentItem, "AllFriendsTab"));
            tryVerify(() => friend_rows(w).length === 2);
            Tree.find(w.contentItem, "FriendFilterInput").forceActiveFocus(Qt.TabFocusReason);
            harness.type_text(w, "BE");
            tryCompare(b.home, "friends_filter", "BE");
            tryVerify(() => names(w).join() === "ben");
            harness.type_text(w, "x");
            tryVerify(() => friend_rows(w).length === 0);
            verify(ui.part("NoFriendsText"));
            // Enter in the filter sends nothing.
            harness.key_click(w, Qt.Key_Return);
            compare(b.home.friend_request_status, "");
            harness.screenshot(w, "friends-filtered-empty");
        }

        // With no row to show, the list says why, for the tab and the filter shown.
        function test_the_empty_list_says_what_is_so_for_the_tab_shown() {
            const w = open_friends();
            const b = harness.bridge;
            const said = () => ui.part("NoFriendsText") ? ui.part("NoFriendsText").text : "";
            const cases = [
                {tab: 1, filter: "", text: "No friends online"},
                {tab: 2, filter: "", text: "No favorite friends"},
                {tab: 0, filter: "zz", text: "No friends match the filter"},
                {tab: 1, filter: "zz", text: "No friends online"},
                {tab: 0, filter: "", text: ""},
            ];
            for (const c of cases) {
                b.home.set_friends_tab(c.tab);
                b.home.friends_filter_edited(c.filter);
                tryVerify(() => said() === c.text, 5000, JSON.stringify(c) + ": " + said());
                if (c.text !== "") compare(harness.accessible_text(ui.part("NoFriendsText"), "name"), c.text);
            }
            compare(friend_rows(w).length, 2);
        }

        function test_with_no_friend_the_list_says_so_on_every_tab() {
            harness.add_user("ann", "secret-pass-1", "ann@example.org", true);
            show_friends(0);
            for (const tab of [0, 1, 2]) {
                harness.bridge.home.set_friends_tab(tab);
                tryCompare(ui.part("NoFriendsText"), "text", "No friends yet. Search above or accept invites.");
            }
        }

        // A search row shows the presence of its person as it changes, not as it was when found.
        function test_a_search_rows_dot_follows_presence() {
            harness.add_friends("ann", "ben");
            const w = show_friends(1);
            const a = harness.bridge;
            harness.start_second();
            const b = harness.second_bridge;
            const v = createTemporaryObject(main_window, root, {bridge: b});
            tryCompare(b, "connection_status", "Connected to server", 10000);
            b.auth_username_edited("ben");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => friend(w, "ben").online, 15000, "ben is online");
            a.home.people_search_changed("ben");
            const found = () => Tree.find_all(w.contentItem, "PeopleSearchRow").filter(r => r.visible && r.username === "ben")[0];
            tryVerify(() => found() !== undefined && found().online, 10000, "ben's search row is green");

            for (const own of ["Idle", "Do not disturb", "Invisible"]) {
                b.user_settings.step_presence_status();
                tryCompare(b.user_settings, "own_presence_label", own, 5000);
            }
            tryVerify(() => !friend(w, "ben").online, 15000, "his friend row goes grey");
            tryVerify(() => !found().online, 10000, "and so does his search row");
            verify(Qt.colorEqual(dot(found()).color, Theme.presence_offline));
        }

        function test_a_friend_rows_message_profile_and_remove() {
            const w = open_friends();
            const b = harness.bridge;
            const ben = friend(w, "ben");
            compare(Tree.find(ben, "FriendDetail").text, "@ben");
            verify(Tree.find(ben, "FriendPresence").text.startsWith("Offline · friends since "));

            // Message opens the direct conversation, among the direct messages where it is drawn.
            click(Tree.find(ben, "FriendMessageButton"));
            tryVerify(() => ui.shown("ConversationView"), 10000);
            tryCompare(b.conversation, "chat_title", "ben", 10000);
            compare(b.home.section, 0);
            verify(!ui.part("FriendsPanel"));
            ui.click("RailFriendsButton");
            tryVerify(() => friend(w, "ben") !== undefined, 10000);

            // Profile opens ben's card.
            click(Tree.find(friend(w, "ben"), "FriendProfileButton"));
            tryCompare(b.profile, "profile_user_id", harness.user_id("ben"), 10000);
            b.profile.close_profile();
            tryCompare(b, "app_screen", 2, 10000);

            // Remove takes cara away at once, with no question.
            tryVerify(() => friend(w, "cara") !== undefined, 10000);
            click(Tree.find(friend(w, "cara"), "FriendRemoveButton"));
            tryVerify(() => names(w).join() === "ben", 10000);
            compare(harness.requests_to("DELETE", "/friends/" + harness.user_id("cara")), 1);
        }

        function test_blocking_asks_first_and_the_blocked_list_unblocks() {
            const w = open_friends();
            const b = harness.bridge;
            verify(!ui.part("BlockedHeader"));
            for (const row of friend_rows(w)) {
                verify(Tree.loaded(row, "FriendBlockButton"));
                verify(!Tree.loaded(row, "FriendBlockYesButton"));
            }
            // Block asks on that row alone; asking on the other row moves the question there.
            click(Tree.loaded(friend(w, "cara"), "FriendBlockButton"));
            tryCompare(b.home, "block_confirm_user", harness.user_id("cara"));
            tryVerify(() => Tree.loaded(friend(w, "cara"), "FriendBlockYesButton") !== null);
            verify(Tree.loaded(friend(w, "cara"), "FriendBlockCancelButton"));
            verify(!Tree.loaded(friend(w, "cara"), "FriendBlockButton"));
            verify(Tree.loaded(friend(w, "ben"), "FriendBlockButton"));
            click(Tree.loaded(friend(w, "ben"), "FriendBlockButton"));
            tryCompare(b.home, "block_confirm_user", harness.user_id("ben"));
            tryVerify(() => Tree.loaded(friend(w, "cara"), "FriendBlockButton") !== null);
            verify(Tree.loaded(friend(w, "ben"), "FriendBlockYesButton"));
            // Cancel takes the question back and sends nothing.
            click(Tree.loaded(friend(w, "ben"), "FriendBlockCancelButton"));
            tryCompare(b.home, "block_confirm_user", "");
            tryVerify(() => Tree.loaded(friend(w, "ben"), "FriendBlockButton") !== null);
            compare(harness.requests_to("POST", "/blocks/" + harness.user_id("ben")), 0);

            // Yes blocks: ben leaves the friends and stands in the blocked list.
            click(Tree.loaded(friend(w, "ben"), "FriendBlockButton"));
            tryVerify(() => Tree.loaded(friend(w, "ben"), "FriendBlockYesButton") !== null);
            click(Tree.loaded(friend(w, "ben"), "FriendBlockYesButton"));
            tryCompare(b, "toast_text", "User blocked", 10000);
            tryVerify(() => names(w).join() === "cara", 10000);
            tryVerify(() => ui.part("BlockedHeader") !== null, 10000);
            compare(ui.part("BlockedHeader").text, "Blocked");
            const blocked = Tree.find_all(w.contentItem, "BlockedRow");
            compare(blocked.length, 1);
            compare(Tree.find(blocked[0], "BlockedName").text, "ben");
            compare(blocked[0].height, 46);
            harness.screenshot(w, "friends-blocked");

            // Unblock takes the row and the caption away once the list comes back without ben.
            click(Tree.find(blocked[0], "UnblockButton"));
            tryVerify(() => Tree.find_all(w.contentItem, "BlockedRow").length === 0, 10000);
            verify(!ui.part("BlockedHeader"));
            compare(harness.requests_to("DELETE", "/blocks/" + harness.user_id("ben")), 1);
        }

        // At twice the scale the names, the counts line and the corners are twice their size and
        // the details keep theirs; fields, tabs, buttons and the banner keep their heights, and
        // no text runs over its neighbours.
        function test_the_ui_scale_grows_texts_not_heights() {
            const w = open_friends();
            const row = friend(w, "ben");
            const name = Tree.find(row, "FriendName");
            const detail = Tree.find(row, "FriendDetail");
            const counts = ui.part("SocialCountsLine");
            const kept = [Tree.find(w.contentItem, "PeopleSearchField"), Tree.find(w.contentItem, "AllFriendsTab"),
                          Tree.find(row, "FriendRemoveButton"), ui.part("FriendsBanner")];
            const grows = () => [name.font.pixelSize, counts.font.pixelSize, row.radius];
            const stays = () => [detail.font.pixelSize].concat(kept.map((k) => k.height));
            compare(name.font.pixelSize, 14);
            const grown = grows().map((v) => 2 * v), stayed = stays();
            UiScale.scale = 2;
            compare(grows(), grown);
            compare(stays(), stayed);
            waitForRendering(w.contentItem);
            compare(Tree.overflowing_texts(w.contentItem), []);
            harness.screenshot(w, "friends-scale-2");
        }

        // A request whose sender came without an id: with no question open its row offers
        // "Block", and one click on it asks nothing of the backend and opens no question.
        function test_a_row_without_an_id_never_blocks_in_one_click() {
            const w = open_friends();
            const b = harness.bridge;
            harness.answer("GET", "/friends/requests", 200, JSON.stringify({
                incoming: [{id: "req-x", user: {username: "ghost", display_name: "Ghost"}, note: "", created_at: Date.now()}],
                outgoing: []}));
            harness.add_friend_request("ben", "ann", "");  // wakes the lists
            ui.click("RailRequestsButton");
            const row = () => Tree.find_all(w.contentItem, "IncomingRequestRow").filter(r => r.visible)[0];
            tryVerify(() => row() !== undefined && row().display_name === "Ghost", 10000);
            compare(row().user_id, "");
            compare(b.home.block_confirm_user, "");
            verify(Tree.loaded(row(), "IncomingBlockButton"), "no question is open: Block shows");
            verify(!Tree.loaded(row(), "IncomingBlockYesButton"));
            click(Tree.loaded(row(), "IncomingBlockButton"));
            // A later click of the same row comes back through the core after it: the backend
            // knows no such request, and the refusal shows in the friends' status line.
            click(Tree.find(row(), "RequestDeclineButton"));
            tryVerify(() => b.home.friend_request_status !== "", 10000);
            compare(b.home.block_confirm_user, "");
            verify(Tree.loaded(row(), "IncomingBlockButton"));
            verify(!Tree.loaded(row(), "IncomingBlockYesButton"));
            compare(harness.request_log().filter(r => r.startsWith("POST /blocks")).length, 0);
        }
    
        // Ben signs in on a client of his own: Ann sees him online. His program is killed (no
        // sign-out, his socket just closes): within seconds the backend counts him offline, and
        // Ann's list says so.
        function test_a_count_of_one_is_said_in_the_singular() {
            harness.add_friends("ann", "ben");
            show_friends(1);
            tryCompare(ui.part("SocialCountsLine"), "text", "1 friend · 0 online · 0 in · 0 out", 10000);
        }

        // Ben steps his status to Invisible: to Ann he is offline wherever he shows (his row's
        // word and dot, the counts, the Online tab, the member column), while Ben reads Invisible.
        function test_an_invisible_friend_is_offline_to_the_others() {
            harness.add_friends("ann", "ben");
            const server = harness.add_server("ann", "Guild", "inv-guild");
            harness.add_member(server, "ben");
            const w = show_friends(1);
            const a = harness.bridge;
            harness.start_second();
            const b = harness.second_bridge;
            const v = createTemporaryObject(main_window, root, {bridge: b});
            tryCompare(b, "connection_status", "Connected to server", 10000);
            b.auth_username_edited("ben");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            const word = () => Tree.find(friend(w, "ben"), "FriendPresence").text;
            tryVerify(() => word().startsWith("Online"), 15000, word());
            tryCompare(ui.part("SocialCountsLine"), "text", "1 friend · 1 online · 0 in · 0 out", 15000);

            // Each step is seen by Ann before the next, so the backend takes them in order.
            for (const [own, seen] of [["Idle", "Idle"], ["Do not disturb", "Do not disturb"], ["Invisible", "Offline"]]) {
                b.user_settings.step_presence_status();
                tryCompare(b.user_settings, "own_presence_label", own, 5000);
                tryVerify(() => word().startsWith(seen + " · "), 15000, own + ": " + word());
            }
            tryCompare(Tree.find(v.contentItem, "PresenceText"), "text", "Invisible", 10000);
            verify(!friend(w, "ben").online);
            verify(Qt.colorEqual(dot(friend(w, "ben")).color, Theme.presence_offline));
            tryCompare(ui.part("SocialCountsLine"), "text", "1 friend · 0 online · 0 in · 0 out", 15000);
            ui.click("OnlineFriendsTab");
            tryVerify(() => friend_rows(w).length === 0, 10000, "nobody is left under Online");

            // In the server they share, his row stands among the offline members.
            a.home.select_server(server);
            tryCompare(a.home, "member_count", 2, 10000);
            tryVerify(() => harness.row_values(a.home.members_offline, "name").indexOf("ben") >= 0, 15000,
                      "online: " + harness.row_values(a.home.members_online, "name"));
            compare(harness.row_values(a.home.members_online, "name").indexOf("ben"), -1);
        }

        function test_a_friend_who_quits_goes_offline() {
            const w = open_friends();
            harness.start_third();
            const ben = harness.third_bridge;
            tryCompare(ben, "connection_status", "Connected to server", 10000);
            ben.set_auth_mode(0);
            ben.auth_username_edited("ben");
            ben.auth_password_edited("secret-pass-1");
            ben.submit_auth_form();
            tryCompare(ben, "app_screen", 2, 10000);
            tryCompare(ui.part("SocialCountsLine"), "text", "2 friends · 1 online · 0 in · 0 out", 15000);
            tryVerify(() => friend(w, "ben").online, 10000, "Ben's dot is green");
            verify(Tree.find(friend(w, "ben"), "FriendPresence").text.startsWith("Online"));

            verify(Qt.colorEqual(dot(friend(w, "ben")).color, Theme.presence_online));

            // The backend's "offline" comes after its grace of a few seconds, long before the 90 s
            // that his last heartbeat would count as recent: the dot follows it, not the clock.
            harness.kill_third();
            tryCompare(ui.part("SocialCountsLine"), "text", "2 friends · 0 online · 0 in · 0 out", 15000);
            tryVerify(() => Tree.find(friend(w, "ben"), "FriendPresence").text.startsWith("Offline"), 10000,
                      Tree.find(friend(w, "ben"), "FriendPresence").text);
            tryVerify(() => !friend(w, "ben").online, 10000, "Ben's dot goes grey");
            verify(Qt.colorEqual(dot(friend(w, "ben")).color, Theme.presence_offline));
            ui.click("OnlineFriendsTab");
            tryVerify(() => friend_rows(w).length === 0, 10000, "nobody is left under Online");
        }

        function dot(row) { return Tree.loaded(row, "AvatarStatusDot"); }

        // A backend that tells no presence leaves the last sign of life to decide, as before; the
        // "offline" it tells is final however recent that sign is, and so is a friend's "invisible".
        // The status line and the dot agree.
        function test_without_a_presence_the_last_sign_of_life_decides() {
            const w = open_friends();
            const now = Date.now();
            const entry = (id, name, presence, seen_ago) => {
                const user = {id: id, username: name, display_name: name, last_seen_at: now - seen_ago};
                if (presence !== null) user.presence = presence;
                return {user: user, meta: {}, friends_since: now - 86400000};
            };
            const cases = [
                // name, presence (null: none given), seen ms ago, online, the status line's word
                ["dan", null, 10000, true, "Online"],
                ["eve", "", 10000, true, "Online"],
                ["fay", "offline", 10000, false, "Offline"],
                ["gus", "invisible", 10000, false, "Offline"],
                ["hal", null, 120000, false, "Offline"],
                ["ivy", "online", 120000, true, "Online"],
                ["jan", "away", 10000, true, "Online"],
            ];
            harness.answer("GET", "/friends", 200, JSON.stringify({
                friends: cases.map(c => entry("u-" + c[0], c[0], c[1], c[2]))}));
            harness.add_friend_request("ben", "ann", "");  // wakes the lists
            tryVerify(() => friend_rows(w).length === cases.length, 10000, names(w).join());
            for (const [name, presence, seen_ago, online, word] of cases) {
                const row = friend(w, name);
                compare(row.online, online, name);
                verify(Qt.colorEqual(dot(row).color, online ? Theme.presence_online : Theme.presence_offline), name);
                // The status line says what the dot shows; a presence with a word of its own keeps it.
                const line = Tree.find(row, "FriendPresence").text;
                verify(line.startsWith(word + " · friends since "), name + ": " + line);
            }
            ui.click("OnlineFriendsTab");
            tryVerify(() => names(w).sort().join() === "dan,eve,ivy,jan", 10000, names(w).join());
            harness.clear_answers();
        }
    }
}
