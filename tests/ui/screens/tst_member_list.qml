import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The member column of a server in the real window against the real core and the loopback
// backend: its groups, rows, badges and role colours, a click that opens a member's profile, the
// keyboard, and the column collapsed, opened, dragged and kept at its width after a restart.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        name: "MemberList"
        when: windowShown

        function init() { harness.restart(); }
        function cleanup() { UiScale.scale = 1.0; }

        function open_window() {
            const w = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            verify(w);
            tryCompare(harness.bridge, "connection_status", "Connected to server");
            return w;
        }

        function sign_in(b, name) {
            b.auth_username_edited(name);
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
        }

        function home_of(w) {
            const loader = Tree.find(w.contentItem, "HomeView");
            tryVerify(() => loader.item !== null);
            return loader.item;
        }

        // A server is chosen from the rail once the rail lists it, as a user can only click what
        // is shown: a choice of a server the client does not know yet is ignored.
        function select(b, server) {
            tryVerify(() => harness.row_values(b.home.servers, "id").indexOf(server) >= 0, 10000, "the server is listed");
            b.home.select_server(server);
        }

        function add(name) { harness.add_user(name, "secret-pass-1", name + "@example.org", true); }

        // The guild of "boss": Olga online with the role Lead, Oscar offline and a moderator of the
        // platform, Rob a bot and Bea a bot that staffs the platform.
        function seed_guild() {
            for (const name of ["boss", "olga", "oscar", "rob", "bea"]) add(name);
            const server = harness.add_server("boss", "Guild", "inv-guild");
            const lead = harness.add_role(server, "Lead", Theme.role_colors[0]);
            const quiet = harness.add_role(server, "Quiet", "#5865F2");
            harness.add_member(server, "olga", {role_ids: [lead, quiet]});
            harness.add_member(server, "oscar", {role: "moderator"});
            harness.add_member(server, "rob", {is_bot: true});
            harness.add_member(server, "bea", {is_bot: true, role: "admin"});
            harness.seen_now("olga");
            harness.seen_now("boss");
            return server;
        }

        function dock_of(home) {
            const host = Tree.find(home, "MemberPanelHost");
            tryVerify(() => host.item !== null, 10000);
            return host.item;
        }

        function panel_of(dock) {
            const loader = Tree.find(dock, "MemberListPanel");
            tryVerify(() => loader.item !== null, 10000);
            return loader.item;
        }

        function row_of(panel, name) {
            for (const row of Tree.find_all(panel, "MemberRow"))
                if (row.name === name) return row;
            return null;
        }

        // Drags the column's scroll bar to its end (or its top), as a user does. The list learns
        // its full height as it builds the rows near the end: a second drag may be needed to
        // reach it, as for a user.
        function drag_scroll_bar(w, list, to_end) {
            const bar = Tree.find(list, "MemberScrollBar");
            verify(bar && bar.visible);
            const arrived = () => to_end ? list.atYEnd : list.atYBeginning;
            for (let i = 0; i < 5 && !arrived(); ++i) {
                const handle_y = bar.position * bar.height + 2;
                const past = to_end ? bar.height + 40 : -40;
                mousePress(bar, bar.width / 2, handle_y);
                mouseMove(bar, bar.width / 2, handle_y + (to_end ? 20 : -1), -1, Qt.LeftButton);
                mouseMove(bar, bar.width / 2, past, -1, Qt.LeftButton);
                mouseRelease(bar, bar.width / 2, past);
                waitForRendering(w.contentItem);
            }
            verify(arrived());
        }

        function open_guild(w, b) {
            const server = seed_guild();
            sign_in(b, "boss");
            select(b, server);
            const home = home_of(w);
            const panel = panel_of(dock_of(home));
            tryCompare(b.home, "member_count", 5, 10000);
            tryVerify(() => row_of(panel, "olga") && row_of(panel, "olga").online, 10000);
            waitForRendering(w.contentItem);
            return {home: home, panel: panel, server: server};
        }

        function test_groups_rows_badges_and_colours() {
            const w = open_window();
            const b = harness.bridge;
            // No server chosen: no member column.
            add("lonely");
            sign_in(b, "lonely");
            const home = home_of(w);
            verify(!Tree.find(home, "MemberPanelHost").active);
            b.gate_sign_out();
            tryCompare(b, "app_screen", 0);

            const g = open_guild(w, b);
            const panel = g.panel;
            compare(Tree.find(panel, "MemberPanelTitle").text, "MEMBERS");
            compare(Tree.find(panel, "MemberCountsLine").text, "2 online \u00B7 5 total");
            verify(!Tree.find(panel, "NoMembersText").active);

            // The three captions, each with its own count and colour.
            compare(Tree.find(panel, "OnlineGroupHeader").item.text, "ONLINE \u2014 2");
            verify(Qt.colorEqual(Tree.find(panel, "OnlineGroupHeader").item.color, Theme.presence_online));
            compare(Tree.find(panel, "OfflineGroupHeader").item.text, "OFFLINE \u2014 1");
            verify(Qt.colorEqual(Tree.find(panel, "OfflineGroupHeader").item.color, Theme.text_muted));
            compare(Tree.find(panel, "BotsGroupHeader").item.text, "BOTS \u2014 2");
            verify(Qt.colorEqual(Tree.find(panel, "BotsGroupHeader").item.color, Theme.accent));
            verify(Tree.find(panel, "OfflineGroupGap").active && Tree.find(panel, "BotsGroupGap").active);

            // The rows stand in their groups, in order, top to bottom (a row that moved to its
            // group when its presence came is a new item: the tree's order is not the list's).
            const names = Tree.find_all(panel, "MemberRow").filter((r) => r.visible)
                .sort((a, b) => a.mapToItem(panel, 0, 0).y - b.mapToItem(panel, 0, 0).y).map((r) => r.name);
            compare(names.length, 5);
            verify(names.indexOf("oscar") > names.indexOf("olga") && names.indexOf("oscar") > names.indexOf("boss"));
            verify(names.indexOf("rob") > names.indexOf("oscar") && names.indexOf("bea") > names.indexOf("oscar"));
            const y = (name) => row_of(panel, name).mapToItem(panel, 0, 0).y;
            verify(y("oscar") > y("olga") && y("rob") > y("oscar"));

            // Olga: online, named in her first role's colour, two chips, no tags.
            const olga = row_of(panel, "olga");
            const olga_name = Tree.find(olga, "MemberName");
            verify(Qt.colorEqual(olga_name.color, Theme.role_colors[0]));
            compare(Tree.find(olga, "MemberRowContent").opacity, 1.0);
            verify(!Tree.find(olga, "MemberRowBotTag").active && !Tree.find(olga, "MemberRoleBadge").active);
            const chips = Tree.find_all(olga, "MemberRoleChip");
            compare(chips.length, 2);
            verify(Qt.colorEqual(Tree.find(chips[0], "MemberRoleDot").color, Theme.role_colors[0]));
            verify(Qt.colorEqual(Tree.find(chips[1], "MemberRoleDot").color, "#5865F2"));
            verify(chips[1].x >= chips[0].x + chips[0].width + 4);
            // The role line makes the text column taller than the 32 px avatar.
            compare(olga.height, Math.max(32, olga_name.height + 2 + 16) + 16);

            // The owner: "OWNER" in the owner's colours, no role line.
            const boss = row_of(panel, "boss");
            const boss_badge = Tree.find(boss, "MemberRoleBadge").item;
            compare(Tree.find(boss_badge, "MemberRoleBadgeLabel").text, "OWNER");
            verify(Qt.colorEqual(boss_badge.color, "#D1BC4D"));
            verify(!Tree.find(boss, "MemberRoleLine").active);
            compare(boss.height, 48);
            verify(Qt.colorEqual(Tree.find(boss, "MemberName").color, Theme.text));

            // Oscar: offline, dimmed, muted name, "MOD".
            const oscar = row_of(panel, "oscar");
            tryCompare(Tree.find(oscar, "MemberRowContent"), "opacity", 0.45);
            verify(Qt.colorEqual(Tree.find(oscar, "MemberName").color, Theme.text_muted));
            compare(Tree.find(Tree.find(oscar, "MemberRoleBadge").item, "MemberRoleBadgeLabel").text, "MOD");
            // Under the pointer an offline row comes up to 0.9 and its background fills in.
            mouseMove(oscar, 60, 10);
            tryCompare(Tree.find(oscar, "MemberRowContent"), "opacity", 0.9);
            tryVerify(() => Qt.colorEqual(Tree.find(oscar, "MemberRowBackground").color, Theme.hover));

            // Rob: the bot tag and no badge; Bea: the bot tag, then "STAFF", 6 apart.
            const rob = row_of(panel, "rob");
            verify(Tree.find(rob, "MemberRowBotTag").active && !Tree.find(rob, "MemberRoleBadge").active);
            const bea = row_of(panel, "bea");
            const tag = Tree.find(bea, "MemberRowBotTag");
            const badge = Tree.find(bea, "MemberRoleBadge");
            verify(tag.active && badge.active);
            compare(badge.x, tag.x + tag.item.width + 6);
            compare(Tree.find(badge.item, "MemberRoleBadgeLabel").text, "STAFF");
            harness.screenshot(w, "member_list_groups");

            // A click on a row opens that member's profile.
            mouseClick(Tree.find(olga, "MemberAvatar"));
            tryCompare(b, "app_screen", 3, 10000);
            tryCompare(b.profile, "profile_user_id", harness.user_id("olga"), 10000);
        }

        // A server handed to a member keeps that member's roles on its row: the name stays in
        // the role's colour beside the owner's badge.
        function test_a_new_owner_keeps_the_colour_of_its_role() {
            const w = open_window();
            const b = harness.bridge;
            const g = open_guild(w, b);
            harness.backend_call("boss", "servers:transferOwnership", {serverId: g.server, newOwnerId: harness.user_id("olga")});
            const badge_of = (name) => {
                const row = row_of(g.panel, name);
                const badge = row ? Tree.find(row, "MemberRoleBadge") : null;
                return badge && badge.active ? Tree.find(badge.item, "MemberRoleBadgeLabel").text : "";
            };
            tryVerify(() => badge_of("olga") === "OWNER", 10000, "olga owns the server");
            tryVerify(() => badge_of("boss") === "", 10000, "boss owns it no more");
            const olga = row_of(g.panel, "olga");
            verify(Qt.colorEqual(Tree.find(olga, "MemberName").color, Theme.role_colors[0]), "the name keeps Lead's colour");
            const chips = Tree.find_all(olga, "MemberRoleChip");
            compare(chips.length, 2);
            verify(Qt.colorEqual(Tree.find(chips[0], "MemberRoleDot").color, Theme.role_colors[0]));
        }

        function test_a_server_whose_members_are_all_bots_and_names_that_do_not_fit() {
            const w = open_window();
            const b = harness.bridge;
            for (const name of ["keeper", "beep", "a_member_with_a_name_far_too_long_for_the_column"]) add(name);
            const server = harness.add_server("keeper", "Bots", "inv-bots");
            harness.add_member(server, "beep", {is_bot: true});
            harness.add_member(server, "a_member_with_a_name_far_too_long_for_the_column", {role: "moderator"});
            sign_in(b, "keeper");
            select(b, server);
            const panel = panel_of(dock_of(home_of(w)));
            tryCompare(b.home, "member_count", 3, 10000);
            const long_row = () => row_of(panel, "a_member_with_a_name_far_too_long_for_the_column");
            tryVerify(() => long_row() !== null, 10000);
            waitForRendering(w.contentItem);
            // The long name is cut with an ellipsis; its badge keeps its width inside the row.
            const name = Tree.find(long_row(), "MemberName");
            verify(name.truncated);
            const badge = Tree.find(long_row(), "MemberRoleBadge");
            verify(badge.x + badge.item.width <= long_row().text_column_width + 0.5);
            compare(Tree.find(panel, "BotsGroupHeader").item.text, "BOTS \u2014 1");
        }

        // At twice the scale the name and the counts line are twice their size and the paddings,
        // gaps and corners follow; the avatar, the tags, the group headers and the collapse button
        // keep their pixels, and no text runs over its neighbours.
        function test_lengths_that_follow_the_ui_scale_and_those_that_do_not() {
            const w = open_window();
            const b = harness.bridge;
            const g = open_guild(w, b);
            const panel = g.panel;
            const boss = row_of(panel, "boss");
            const avatar = Tree.find(boss, "MemberAvatar");
            const name = Tree.find(boss, "MemberName");
            const badge = () => Tree.find(boss, "MemberRoleBadge").item;
            const counts = Tree.find(panel, "MemberCountsLine");
            const collapse = Tree.find(panel, "MemberPanelCollapseButton");
            const padding = () => boss.height - Math.max(avatar.height, name.height);
            const grows = () => [avatar.x, name.font.pixelSize, badge().radius, padding(), counts.x,
                                 counts.font.pixelSize, Tree.find(panel, "OfflineGroupGap").height];
            const stays = () => [avatar.width, badge().height, Tree.find(panel, "OnlineGroupHeader").height,
                                 collapse.width, collapse.height];
            const grown = grows().map((v) => 2 * v), stayed = stays();
            UiScale.scale = 2.0;
            compare(grows(), grown);
            compare(stays(), stayed);
            waitForRendering(w.contentItem);
            compare(Tree.overflowing_texts(panel), []);
        }

        function test_the_keyboard_reaches_rows_and_buttons_by_name() {
            const w = open_window();
            const b = harness.bridge;
            const g = open_guild(w, b);
            const olga = row_of(g.panel, "olga");
            compare(harness.accessible_text(olga, "name"), "olga, Lead, Quiet");
            compare(harness.accessible_role(olga), Accessible.Button);
            const bea = row_of(g.panel, "bea");
            compare(harness.accessible_text(bea, "name"), "bea, BOT, STAFF");
            const collapse = Tree.find(g.panel, "MemberPanelCollapseButton");
            compare(harness.accessible_text(collapse, "name"), "Hide members");
            verify(olga.activeFocusOnTab && collapse.activeFocusOnTab);

            // Tab walks into the rows; Return on a row opens its member's profile.
            olga.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => olga.activeFocus);
            harness.key_click(w, Qt.Key_Tab);
            tryVerify(() => !olga.activeFocus);
            harness.key_click(w, Qt.Key_Backtab);
            tryVerify(() => olga.activeFocus);
            harness.key_click(w, Qt.Key_Return);
            tryCompare(b, "app_screen", 3, 10000);
            tryCompare(b.profile, "profile_user_id", harness.user_id("olga"), 10000);
        }

        // A server of hundreds: the column shows at once, the presence of the rows in view (and
        // a margin) is looked up and no other, and a member coming online moves that one row to
        // ONLINE with its dot, asking the backend for that member alone.
        function test_presence_comes_for_the_rows_in_view_and_a_notice_changes_one_row() {
            const w = open_window();
            const b = harness.bridge;
            add("boss");
            const server = harness.add_server("boss", "Hall", "inv-hall");
            for (let i = 0; i < 300; ++i) {
                const name = "m" + String(i).padStart(3, "0");
                add(name);
                harness.add_member(server, name);
            }
            for (const name of ["boss", "m001", "m290"]) harness.seen_now(name);
            sign_in(b, "boss");
            select(b, server);
            const panel = panel_of(dock_of(home_of(w)));
            tryCompare(b.home, "member_count", 301, 10000);
            const online = () => harness.row_values(b.home.members_online, "name");
            // m001 is in view: looked up and online; m290 is far below: not asked about.
            tryVerify(() => online().indexOf("m001") >= 0, 10000, "the rows in view have their presence");
            compare(online().indexOf("m290"), -1);
            compare(harness.requests_to("GET", "/presence/" + harness.user_id("m290")), 0);
            const looked = () => harness.request_log().filter((r) => r.indexOf("GET /presence/") === 0).length;
            verify(looked() <= 120, "presence requests: " + looked());
            const dot_online = (name) => row_of(panel, name) !== null && Tree.find(row_of(panel, name), "MemberAvatar").online;
            tryVerify(() => dot_online("m001"));
            verify(row_of(panel, "m005") !== null && !dot_online("m005"));
            // What the sign-in set off (its own notices) is over before the member comes online.
            wait(500);
            const asked = (name) => harness.requests_to("GET", "/presence/" + harness.user_id(name));
            const m005_before = asked("m005");
            const m006_before = asked("m006");

            // m005 comes online on another device: the backend tells everyone, naming them.
            harness.backend_call("m005", "presence:heartbeat", {status: "online"});
            tryVerify(() => online().indexOf("m005") >= 0, 10000, "m005 shows online");
            tryVerify(() => dot_online("m005"));
            compare(online().length, 3);  // boss, m001, m005: nobody else changed
            verify(!dot_online("m006"));
            // That member alone was asked about again, once; the row beside it was not.
            compare(asked("m005") - m005_before, 1);
            compare(asked("m006") - m006_before, 0);
            compare(asked("m290"), 0);
        }

        // Signs `name` in on another client of the same world, a program of its own.
        function sign_in_elsewhere(bridge, name) {
            tryCompare(bridge, "connection_status", "Connected to server", 10000);
            bridge.set_auth_mode(0);
            sign_in(bridge, name);
        }

        // The Den of boss, with ben and cara.
        function seed_den() {
            for (const name of ["boss", "ben", "cara"]) add(name);
            const server = harness.add_server("boss", "Den", "inv-den");
            harness.add_member(server, "ben");
            harness.add_member(server, "cara");
            return server;
        }

        function online_names() { return harness.row_values(harness.bridge.home.members_online, "name").sort().join(); }

        // Ben and cara sign in on clients of their own: boss's column shows the three online.
        // Ben's program is killed (no sign-out, its socket just closes): the backend's "offline",
        // told after its grace of 3 s, turns his row grey within 2 s more, long before his last
        // sign of life would grow old; cara stays online, and so does boss himself.
        function test_a_member_whose_program_is_killed_turns_offline_at_the_backends_word() {
            open_window();
            const b = harness.bridge;
            const server = seed_den();
            sign_in(b, "boss");
            harness.start_second();
            harness.start_third();
            sign_in_elsewhere(harness.second_bridge, "cara");
            sign_in_elsewhere(harness.third_bridge, "ben");
            select(b, server);
            tryCompare(b.home, "member_count", 3, 10000);
            tryVerify(() => online_names() === "ben,boss,cara", 10000, "the three show online: " + online_names());
            compare(b.home.members_online_count, 3);

            harness.kill_third();
            tryVerify(() => online_names() === "boss,cara", 3000 + 2000, "ben turns offline: " + online_names());
            compare(b.home.members_online_count, 2);
            compare(harness.row_values(b.home.members_offline, "name").join(), "ben");
            // The word is final while nothing newer comes: the rows in view asked again keep it.
            wait(1500);
            compare(online_names(), "boss,cara");
        }

        // The backend knows the user only as long gone: the user's own column shows them online
        // all the same, and the others as the backend says.
        function test_the_user_never_shows_offline_in_their_own_column() {
            open_window();
            const b = harness.bridge;
            const server = seed_den();
            harness.answer("GET", "/presence/{}", 200, JSON.stringify({status: "offline", last_seen_at: 1}));
            sign_in(b, "boss");
            select(b, server);
            tryCompare(b.home, "member_count", 3, 10000);
            tryVerify(() => harness.requests_to("GET", "/presence/" + harness.user_id("ben")) > 0, 10000);
            wait(300);
            compare(online_names(), "boss");
            compare(b.home.members_online_count, 1);
        }

        // A presence notice that names a member brings their new name and picture: the row shows
        // them at once, and the member list is not read again for it.
        function test_a_presence_notice_naming_a_member_refreshes_their_row() {
            open_window();
            const b = harness.bridge;
            const server = seed_den();
            harness.seen_now("ben");
            sign_in(b, "boss");
            select(b, server);
            tryVerify(() => online_names() === "ben,boss", 10000, online_names());
            wait(500);
            const lists = () => harness.request_log().filter(r => r.startsWith("GET /servers/" + server)).length;
            const listed = lists();
            const asked = harness.requests_to("GET", "/presence/" + harness.user_id("ben"));
            const picture = harness.add_picture(8, 8);
            // The backend holds what it tells: the look-up that follows answers the same.
            harness.set_user_text("ben", "display_name", "Ben Renamed");
            harness.set_user_text("ben", "avatar_storage_key", picture);
            harness.push_frame(JSON.stringify({type: "presence", payload: {
                user_id: harness.user_id("ben"), display_name: "Ben Renamed", avatar_storage_key: picture}}));
            tryVerify(() => harness.row_values(b.home.members_online, "name").indexOf("Ben Renamed") >= 0, 2000,
                      "the new name shows: " + online_names());
            const row = harness.row_values(b.home.members_online, "id").indexOf(harness.user_id("ben"));
            verify(harness.row_values(b.home.members_online, "avatar_url")[row].indexOf(picture) >= 0, "the new picture shows");
            tryVerify(() => harness.requests_to("GET", "/presence/" + harness.user_id("ben")) === asked + 1, 2000,
                      "the member's presence is looked up again");
            wait(800);
            compare(lists(), listed, "the member list is not read again");
        }

        // Presence looked up longer ago than the refresh period is asked again when the server
        // opens again, for the rows in view. The period is shortened to 2 s (the client ships 30 s).
        function test_a_server_opened_again_asks_the_presence_it_holds_from_long_ago() {
            harness.restart_client_with_presence_refresh(2000);
            open_window();
            const b = harness.bridge;
            const server = seed_den();
            const yard = harness.add_server("boss", "Yard", "inv-yard");
            harness.seen_now("ben");
            sign_in(b, "boss");
            const asked = () => harness.requests_to("GET", "/presence/" + harness.user_id("cara"));
            select(b, server);
            tryVerify(() => asked() > 0, 10000, "cara's presence is looked up");
            tryVerify(() => online_names() === "ben,boss", 10000, online_names());
            // Another server a moment: back here, the rows show what came, the user among them.
            select(b, yard);
            tryCompare(b.home, "member_count", 1, 10000);
            select(b, server);
            tryCompare(b.home, "member_count", 3, 10000);
            tryCompare(b.home, "members_online_count", 2, 2000);
            compare(online_names(), "ben,boss");
            // Away longer than the refresh period: back here, the rows in view are asked again.
            select(b, yard);
            tryCompare(b.home, "member_count", 1, 10000);
            wait(2500);
            const old = asked();
            select(b, server);
            tryCompare(b.home, "member_count", 3, 10000);
            tryVerify(() => asked() > old, 3000, "cara is asked about again");
            verify(online_names().indexOf("boss") >= 0);
        }

        // A server of hundreds: the column builds rows for what is in view only, and the keyboard
        // and the wheel still reach every row and the groups at the far end.
        function test_a_large_server_builds_rows_only_for_what_is_in_view() {
            const w = open_window();
            const b = harness.bridge;
            add("boss");
            const server = harness.add_server("boss", "Crowd", "inv-crowd");
            for (let i = 0; i < 400; ++i) {
                const name = "m" + String(i).padStart(3, "0");
                add(name);
                harness.add_member(server, name);
            }
            for (const name of ["bot_a", "bot_b", "bot_c"]) {
                add(name);
                harness.add_member(server, name, {is_bot: true});
            }
            harness.seen_now("boss");
            sign_in(b, "boss");
            select(b, server);
            const panel = panel_of(dock_of(home_of(w)));
            tryCompare(b.home, "member_count", 404, 10000);
            const list = Tree.find(panel, "StatusMemberList");
            tryCompare(list, "count", 404, 10000);
            waitForRendering(w.contentItem);
            // The presence of the rows in view comes after the column: boss is online then.
            tryVerify(() => Tree.find(panel, "OnlineGroupHeader") !== null && Tree.find(panel, "OnlineGroupHeader").item !== null, 10000);
            compare(Tree.find(panel, "OnlineGroupHeader").item.text, "ONLINE \u2014 1");
            compare(Tree.find(panel, "OfflineGroupHeader").item.text, "OFFLINE \u2014 400");
            const built = () => Tree.find_all(panel, "MemberRow").filter((r) => r.visible).length;
            verify(built() < 60, "rows built: " + built());

            // Tab walks the rows in order, into those that were out of view.
            const offline = harness.row_values(b.home.members_offline, "name");
            row_of(panel, "boss").forceActiveFocus(Qt.TabFocusReason);
            for (let i = 0; i < 30; ++i) harness.key_click(w, Qt.Key_Tab);
            const focused = () => Tree.find_all(panel, "MemberRow").filter((r) => r.activeFocus);
            tryVerify(() => focused().length === 1 && focused()[0].name === offline[29]);
            verify(list.contentY > 0);
            const row = focused()[0];
            const top = row.mapToItem(list, 0, 0).y;
            verify(top >= 0 && top + row.height <= list.height + 0.5);
            harness.key_click(w, Qt.Key_Backtab);
            tryVerify(() => focused().length === 1 && focused()[0].name === offline[28]);

            // Dragging the scroll bar to its end brings the bots into view, with their gap and caption.
            drag_scroll_bar(w, list, true);
            tryVerify(() => Tree.find(panel, "BotsGroupHeader") !== null && Tree.find(panel, "BotsGroupHeader").visible);
            compare(Tree.find(panel, "BotsGroupHeader").item.text, "BOTS \u2014 3");
            verify(Tree.find(panel, "BotsGroupGap").active);
            tryVerify(() => row_of(panel, "bot_c") !== null && row_of(panel, "bot_c").visible);
            verify(built() < 60, "rows built: " + built());
        }

        // A server of a thousand: the rows at the far end are the right members in the right
        // order, a picture shows on a row scrolled into view as on one in view from the start, and
        // a member at the far end coming online leaves the end for the top of the column.
        function test_the_far_end_of_a_long_list_shows_its_own_members_and_pictures() {
            const w = open_window();
            const b = harness.bridge;
            add("boss");
            const server = harness.add_server("boss", "Throng", "inv-throng");
            const name_of = (i) => "m" + String(i).padStart(4, "0");
            const pictured = [1, 990];
            for (let i = 0; i < 1000; ++i) {
                add(name_of(i));
                const fields = pictured.indexOf(i) >= 0 ? {avatar_storage_key: harness.add_picture(12, 12)} : {};
                harness.add_member(server, name_of(i), fields);
            }
            harness.seen_now("boss");
            sign_in(b, "boss");
            select(b, server);
            const panel = panel_of(dock_of(home_of(w)));
            tryCompare(b.home, "member_count", 1001, 10000);
            const list = Tree.find(panel, "StatusMemberList");
            tryCompare(list, "count", 1001, 10000);
            waitForRendering(w.contentItem);
            const built = () => Tree.find_all(panel, "MemberRow").filter((r) => r.visible).length;
            // The rows inside the list's view, top to bottom.
            const shown = () => Tree.find_all(panel, "MemberRow").filter((r) => {
                if (!r.visible) return false;
                const y = r.mapToItem(list, 0, 0).y;
                return y + r.height > 0 && y < list.height;
            }).sort((a, c) => a.mapToItem(list, 0, 0).y - c.mapToItem(list, 0, 0).y).map((r) => r.name);
            const picture = (name) => {
                const row = row_of(panel, name);
                return row ? String(Tree.find(row, "MemberAvatar").image) : "";
            };
            tryVerify(() => shown().indexOf("m0001") >= 0, 10000);
            // The presence of the rows in view comes after the column.
            tryVerify(() => harness.row_values(b.home.members_online, "name").join() === "boss", 10000);
            tryVerify(() => picture("m0001").startsWith("image://"), 10000, "the picture of a row in view");
            compare(picture("m0002"), "");

            drag_scroll_bar(w, list, true);
            tryVerify(() => shown().length > 5 && shown()[shown().length - 1] === name_of(999), 10000,
                      "the last row: " + shown());
            const end = shown();
            for (let k = 1; k < end.length; ++k) compare(end[k], name_of(1000 - end.length + k));
            verify(end.indexOf("m0990") >= 0, "m0990 in view: " + end);
            tryVerify(() => picture("m0990").startsWith("image://"), 10000, "the picture of a row scrolled into view");
            verify(picture("m0990") !== picture("m0001"));
            compare(picture("m0991"), "");
            verify(built() < 60, "rows built: " + built());

            // m0995 comes online: its row leaves the end, its neighbours close up, and it shows at
            // the top under the owner, with its dot.
            harness.backend_call("m0995", "presence:heartbeat", {status: "online"});
            tryVerify(() => shown().indexOf("m0995") < 0, 10000, "m0995 left the end");
            const after = shown();
            compare(after[after.length - 1], name_of(999));
            verify(after.indexOf("m0996") === after.indexOf("m0994") + 1, "the end: " + after);
            compare(harness.row_values(b.home.members_online, "name"), ["boss", "m0995"]);
            drag_scroll_bar(w, list, false);
            tryVerify(() => shown().slice(0, 3).join() === "boss,m0995,m0000", 10000, "the top: " + shown());
            verify(Tree.find(row_of(panel, "m0995"), "MemberAvatar").online);
            compare(Tree.find(panel, "OnlineGroupHeader").item.text, "ONLINE \u2014 2");
            compare(Tree.find(panel, "OfflineGroupHeader").item.text, "OFFLINE \u2014 999");
        }

        function test_collapsed_opened_dragged_and_kept_after_a_restart() {
            const w = open_window();
            const b = harness.bridge;
            const g = open_guild(w, b);
            const dock = dock_of(g.home);
            // Nothing saved: the column opens at 220, the handle 4 more.
            compare(b.home.members_panel_width, 220);
            compare(dock.width, 224);
            const chat = Tree.find(g.home, "ChatArea");
            compare(chat.x + chat.width, g.home.width - 224);

            // "«" collapses the column to its rail, with the member count.
            mouseClick(Tree.find(g.panel, "MemberPanelCollapseButton"));
            tryCompare(b.home, "members_panel_collapsed", true, 10000);
            const rail = Tree.find(dock, "MemberPanelRail");
            tryVerify(() => rail.item !== null);
            verify(!Tree.find(dock, "MemberListPanel").active);
            tryCompare(dock, "width", 32);
            compare(Tree.find(rail.item, "MemberRailCount").text, "5");
            // "›" opens it again.
            waitForRendering(w.contentItem);
            mouseClick(Tree.find(rail.item, "MemberRailOpenButton"));
            tryCompare(b.home, "members_panel_collapsed", false, 10000);
            tryCompare(b.home, "members_panel_width", 220, 10000);
            verify(panel_of(dock));

            // Dragging the handle 60 px to the left widens the column to 280, shown as stored.
            const handle = () => Tree.find(dock, "MemberPanelHandleArea");
            mousePress(handle(), 2, 200);
            mouseMove(handle(), 2, 200, -1, Qt.LeftButton);
            mouseMove(handle(), -58, 200, -1, Qt.LeftButton);
            tryCompare(b.home, "members_panel_width", 280);
            mouseRelease(handle(), -58, 200);
            tryCompare(dock, "width", 284);
            tryVerify(() => harness.data_file("panel_prefs.txt").endsWith(",280.0") || harness.data_file("panel_prefs.txt").endsWith(",280"));

            // Far to the left stops at the widest width, and the panel is drawn that wide.
            mousePress(handle(), 2, 200);
            mouseMove(handle(), 2, 200, -1, Qt.LeftButton);
            mouseMove(handle(), -400, 200, -1, Qt.LeftButton);
            tryCompare(b.home, "members_panel_width", 360);
            mouseRelease(handle(), -400, 200);
            tryCompare(panel_of(dock), "width", 360);
            mousePress(handle(), 2, 200);
            mouseMove(handle(), 2, 200, -1, Qt.LeftButton);
            mouseMove(handle(), 62, 200, -1, Qt.LeftButton);
            tryCompare(b.home, "members_panel_width", 300);
            mouseRelease(handle(), 62, 200);
            tryVerify(() => /,300(\.0+)?$/.test(harness.data_file("panel_prefs.txt")));

            // The next start opens the column at the saved width.
            w.destroy();
            harness.restart_client();
            const w2 = open_window();
            const b2 = harness.bridge;
            tryCompare(b2, "app_screen", 2, 10000);
            select(b2, g.server);
            tryCompare(b2.home, "members_panel_width", 300);
            const dock2 = dock_of(home_of(w2));
            tryCompare(dock2, "width", 304);
            tryCompare(panel_of(dock2), "width", 300);
        }
    }
}
