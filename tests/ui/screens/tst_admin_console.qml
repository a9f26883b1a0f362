import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The staff console in the real window against the real core and the loopback backend: sam (an
// admin) signs in beside ann and bob (users) and olga (the owner); ann has reported two of bob's
// messages in their group. Counters, the report queue and its tabs, the user search, the detail,
// ranks, bans and mutes are driven as the user drives them, and the backend's world is checked.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "AdminConsole"
        when: windowShown

        property TwoClients two: TwoClients { test: test }

        property var window: null
        property string group_id: ""

        function init() {
            harness.restart();
            for (const name of ["sam", "ann", "bob", "olga"])
                // Accounts at documentation domains are left out of the console's list, as test accounts.
                harness.add_user(name, "secret-pass-1", name + "@mail.quorvane.test", true);
            harness.make_staff("sam", "admin");
            harness.make_staff("olga", "owner");
            group_id = harness.add_group("Pair", ["ann", "bob"]);
            harness.add_message(group_id, "bob", "<b>buy</b> cheap watches");
            harness.add_message(group_id, "bob", "you are all fools");
            harness.report_message("ann", group_id, "<b>buy</b> cheap watches", "spam");
            harness.report_message("ann", group_id, "you are all fools", "harassment");
        }

        function sign_in(name) {
            window = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            verify(window);
            tryCompare(harness.bridge, "connection_status", "Connected to server");
            const b = harness.bridge;
            b.auth_username_edited(name);
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2);
        }

        function home() {
            const loader = Tree.find(window.contentItem, "HomeView");
            tryVerify(() => loader.item !== null);
            return loader.item;
        }

        // Signs `name` in and opens the console from the rail; gives the console.
        function open_console(name) {
            sign_in(name);
            const button = Tree.find(home(), "RailAdminButton");
            tryVerify(() => button.visible, 10000, "the rail offers the console");
            mouseClick(button);
            tryVerify(() => Tree.loaded(home(), "AdminConsole") !== null, 10000, "the console opens");
            const c = Tree.loaded(home(), "AdminConsole");
            // The user list arrives with the staff-only subscription: the four and the backend's
            // support account.
            tryVerify(() => listed().length === 5, 10000, "every account is listed");
            return c;
        }

        function listed() { return harness.row_values(harness.bridge.admin.admin_users, "username"); }
        function rows(c) {
            const list = Tree.part(c, "AdminUserList");
            return list ? Tree.find_all(list, "AdminUserRow").filter((r) => r.visible) : [];
        }
        // The row of `username`, scrolled into view.
        function row_of(c, username) {
            let found = null;
            tryVerify(() => {
                const list = Tree.part(c, "AdminUserList");
                const index = listed().indexOf(username);
                if (!list || index < 0) return false;
                list.positionViewAtIndex(index, ListView.Contain);
                found = rows(c).find((r) => r.username === username) || null;
                return found !== null;
            }, 10000, "the row of " + username);
            waitForItemPolished(found);
            return found;
        }
        function cards(c) {
            const list = Tree.part(c, "ReportList");
            return list ? Tree.find_all(list, "ReportCard") : [];
        }
        function button_in(item, name) {
            const b = Tree.find(item, name);
            verify(b, name);
            return b;
        }
        function shown_in(item, name) {
            const b = Tree.find(item, name);
            return b !== null && b.visible;
        }
        function detail(c) { return Tree.loaded(c, "AdminUserDetailHost"); }
        function open_detail(c, username) {
            const row = row_of(c, username);
            mouseClick(Tree.find(row, "AdminUserName"));
            tryVerify(() => detail(c) !== null && Tree.find(detail(c), "AdminDetailName").text === username, 10000,
                      "the detail of " + username);
            return detail(c);
        }
        function status_line(c) { return Tree.find(detail(c), "AdminDetailStatus").text; }
        function type_into(input, text) {
            tryVerify(() => { if (!input.activeFocus) mouseClick(input); return input.activeFocus; });
            harness.type_text(window, text);
        }

        function test_counters_and_the_report_queue() {
            const c = open_console("sam");
            // The backend's counts: five accounts, two of them staff.
            tryCompare(Tree.find(c, "StatUsers"), "value", 5);
            compare(Tree.find(c, "StatStaff").value, 2);
            compare(Tree.find(c, "StatBanned").value, 0);
            compare(Tree.find(Tree.find(c, "StatUsers"), "StatCardValue").text, "5");
            compare(Tree.find(Tree.find(c, "StatUsers"), "StatCardLabel").text, "USERS");

            // Both of ann's reports wait in the pending tab, each shown as the backend words it.
            tryCompare(Tree.find(c, "ReportsTitle"), "text", "Reports (2)");
            tryCompare(Tree.find(c, "PendingTab"), "selected", true);
            tryVerify(() => cards(c).length === 2, 10000, "a card for each report");
            const spam = cards(c).find((r) => r.reason === "Spam");
            verify(spam);
            compare(Tree.find(spam, "ReportParties").text, "@ann \u2192 @bob");
            compare(Tree.find(spam, "ReportConversation").text, "Pair");
            // Markup in a message is its text, never formatting.
            const body = Tree.find(spam, "ReportBody");
            compare(body.text, "<b>buy</b> cheap watches");
            compare(body.textFormat, Text.PlainText);
            compare(Tree.find(cards(c).find((r) => r.reason === "Harassment"), "ReportBody").text, "you are all fools");

            // Deleting the spam settles it: the queue reloads with the other report alone.
            mouseClick(button_in(spam, "ReportDeleteButton"));
            tryCompare(Tree.find(c, "ReportsTitle"), "text", "Reports (1)", 10000);
            tryVerify(() => cards(c).length === 1 && cards(c)[0].reason === "Harassment", 10000);
            // Dismissing the last leaves the empty queue.
            mouseClick(button_in(cards(c)[0], "ReportDismissButton"));
            tryVerify(() => Tree.part(c, "NoPendingReportsText") !== null, 10000, "the queue is empty");
            compare(Tree.find(c, "ReportsTitle").text, "Reports");
            verify(Tree.part(c, "ReportList") === null);

            // Each tab lists the backend's reports of its status and is the one highlighted.
            mouseClick(Tree.find(c, "ActionedTab"));
            tryCompare(Tree.find(c, "ActionedTab"), "selected", true);
            tryVerify(() => cards(c).length === 1 && cards(c)[0].message === "<b>buy</b> cheap watches", 10000);
            compare(Tree.find(c, "PendingTab").selected, false);
            mouseClick(Tree.find(c, "DismissedTab"));
            tryVerify(() => cards(c).length === 1 && cards(c)[0].message === "you are all fools", 10000);
            harness.screenshot(window, "admin_console_reports");
        }

        function test_a_refused_report_action_shows_its_error_and_keeps_the_rows() {
            const c = open_console("sam");
            tryVerify(() => cards(c).length === 2, 10000);
            harness.answer("POST", "/admin/reports/{}/resolve", 409, '{"error":"Report already resolved"}');
            mouseClick(button_in(cards(c)[0], "ReportBanButton"));
            tryVerify(() => Tree.part(c, "ReportNotice") !== null, 10000, "the report notice shows");
            compare(Tree.part(c, "ReportNotice").text, "Could not resolve the report: Report already resolved");
            compare(cards(c).length, 2);
        }

        function test_search_opens_and_closes_a_detail() {
            const c = open_console("sam");
            const search = Tree.find(c, "AdminSearchInput");
            verify(shown_in(c, "UserSearchPlaceholder"));
            type_into(search, "  ANN");
            tryVerify(() => listed().length === 1 && listed()[0] === "ann", 10000, "the search finds ann");
            tryVerify(() => rows(c).length === 1, 10000, "one row is shown");
            harness.type_text(window, "zz");
            tryVerify(() => Tree.part(c, "NoUsersMatchText") !== null, 10000, "nobody matches");
            for (let i = 0; i < 7; ++i) harness.key_click(window, Qt.Key_Backspace);
            tryVerify(() => listed().length === 5, 10000, "an empty search lists everyone");

            // A row opens its detail; Close and a second click on the row both close it.
            const d = open_detail(c, "ann");
            compare(Tree.find(d, "AdminDetailHandle").text, "@ann \u00B7 user");
            compare(status_line(c), "Offline \u00B7 not banned \u00B7 not muted");
            mouseClick(Tree.find(d, "AdminDetailCloseButton"));
            tryVerify(() => detail(c) === null, 10000, "Close closes the detail");
            open_detail(c, "bob");
            // Escape closes the detail first, then the console, which forgets the search.
            harness.key_click(window, Qt.Key_Escape);
            tryVerify(() => detail(c) === null, 10000, "Escape closes the detail");
            verify(Tree.loaded(home(), "AdminConsole") !== null);
            harness.key_click(window, Qt.Key_Escape);
            tryVerify(() => Tree.loaded(home(), "AdminConsole") === null, 10000, "a second Escape closes the console");
        }

        // The detail's first word follows the presence the backend gives with the last-seen time:
        // its "offline" is final, while no presence or "invisible" keeps the 90 s window.
        function test_the_detail_says_online_by_the_presence_rule() {
            const c = open_console("sam");
            const cases = [
                {presence: "offline", seen_ago: 10000, shown: "Offline"},
                {presence: "", seen_ago: 10000, shown: "Online"},
                {presence: "invisible", seen_ago: 10000, shown: "Online"},
                {presence: "", seen_ago: 120000, shown: "Offline"},
                {presence: "dnd", seen_ago: 0, shown: "Online"},
            ];
            for (const k of cases) {
                const user = {id: harness.user_id("ann"), username: "ann", display_name: "ann", role: "user",
                              presence: k.presence, last_seen_at: k.seen_ago > 0 ? Date.now() - k.seen_ago : 0};
                harness.answer("GET", "/admin/users/{}", 200, JSON.stringify({user: user}));
                open_detail(c, "ann");
                const what = JSON.stringify(k);
                tryVerify(() => detail(c) && status_line(c) === k.shown + " \u00B7 not banned \u00B7 not muted", 10000,
                          what + ": " + (detail(c) ? status_line(c) : ""));
                mouseClick(Tree.find(detail(c), "AdminDetailCloseButton"));
                tryVerify(() => detail(c) === null, 10000, "Close closes the detail");
            }
        }

        function test_a_rank_change_reaches_the_backend_and_the_detail() {
            const c = open_console("sam");
            const ann = row_of(c, "ann");
            verify(shown_in(ann, "RankModButton"));
            mouseClick(button_in(ann, "RankModButton"));
            tryCompare(harness.bridge, "toast_text", "Role updated", 10000);
            const d = open_detail(c, "ann");
            compare(Tree.find(d, "AdminDetailHandle").text, "@ann \u00B7 moderator");
            // Back to a user from the keyboard, with the detail closed.
            harness.key_click(window, Qt.Key_Escape);
            tryVerify(() => detail(c) === null, 10000);
            const role_path = "/admin/users/" + harness.user_id("ann") + "/role";
            button_in(row_of(c, "ann"), "RankUserButton").forceActiveFocus(Qt.TabFocusReason);
            harness.key_click(window, Qt.Key_Space);
            tryVerify(() => harness.requests_to("PATCH", role_path) === 2, 10000, "the second change is sent");
            tryVerify(() => harness.bridge.admin.admin_action_status === "" && harness.bridge.toast_text === "Role updated");
            open_detail(c, "ann");
            tryCompare(Tree.find(detail(c), "AdminDetailHandle"), "text", "@ann \u00B7 user", 10000);
        }

        function test_bans_from_the_row_and_the_detail() {
            const c = open_console("sam");
            // Custom days read the console's field: nothing is sent until it holds a number.
            mouseClick(button_in(row_of(c, "ann"), "BanCustomDaysButton"));
            tryVerify(() => Tree.part(c, "AdminConsoleNoticeLine") !== null, 10000);
            compare(Tree.part(c, "AdminConsoleNoticeLine").text, "Enter custom days as a positive number (e.g. 3, 14, 90)");
            compare(harness.requests_to("POST", "/admin/users/" + harness.user_id("ann") + "/ban"), 0);

            // A day's ban from the row: the strip offers Unban at once and the status says until when.
            const reason = Tree.find(c, "AdminReasonInput");
            type_into(reason, "spam links");
            mouseClick(button_in(row_of(c, "ann"), "Ban24hButton"));
            tryVerify(() => shown_in(row_of(c, "ann"), "UnbanButton"), 10000, "ann's row offers Unban");
            verify(!shown_in(row_of(c, "ann"), "Ban24hButton"));
            tryCompare(harness.bridge, "toast_text", "Ban updated", 10000);
            verify(Tree.find(row_of(c, "ann"), "AdminUserStatus").text.startsWith("user \u00B7 temp ban \u00B7 until "));
            // A successful ban takes the reason away; the notice of the refused custom ban goes too.
            tryCompare(reason, "text", "");
            tryVerify(() => Tree.part(c, "AdminConsoleNoticeLine") === null);

            // A permanent ban from bob's detail: the detail is loaded again and says so.
            let d = open_detail(c, "bob");
            verify(shown_in(d, "DetailBanRow"));
            mouseClick(button_in(d, "DetailPermaButton"));
            tryVerify(() => detail(c) && status_line(c) === "Offline \u00B7 permanent ban \u00B7 not muted", 10000,
                      "the detail shows the ban");
            d = detail(c);
            verify(!shown_in(d, "DetailBanRow"));
            verify(shown_in(d, "DetailUnbanSlot"));
            mouseClick(button_in(d, "DetailUnbanButton"));
            tryVerify(() => detail(c) && status_line(c) === "Offline \u00B7 not banned \u00B7 not muted", 10000,
                      "the detail shows the ban lifted");
            tryVerify(() => shown_in(detail(c), "DetailBanRow"));
        }

        function test_mutes_from_the_row_and_the_detail() {
            const c = open_console("sam");
            mouseClick(button_in(row_of(c, "ann"), "AdminMute1hButton"));
            tryVerify(() => shown_in(row_of(c, "ann"), "AdminUnmuteButton"), 10000, "ann's row offers Unmute");
            tryCompare(harness.bridge, "toast_text", "Mute updated", 10000);
            mouseClick(button_in(row_of(c, "ann"), "AdminUnmuteButton"));
            tryVerify(() => shown_in(row_of(c, "ann"), "AdminMute1hButton"), 10000, "ann's row offers the mutes again");

            // Three days typed into the console's field mute bob from his detail.
            type_into(Tree.find(c, "AdminDaysInput"), "3");
            tryCompare(harness.bridge.admin, "admin_custom_days_text", "3");
            const d = open_detail(c, "bob");
            mouseClick(button_in(d, "DetailMuteCustomButton"));
            tryVerify(() => detail(c) && status_line(c).startsWith("Offline \u00B7 not banned \u00B7 muted until "), 10000,
                      "the detail shows the mute");
            verify(shown_in(detail(c), "DetailUnmuteSlot"));
            mouseClick(button_in(detail(c), "DetailUnmuteButton"));
            tryVerify(() => detail(c) && status_line(c) === "Offline \u00B7 not banned \u00B7 not muted", 10000,
                      "the detail shows the mute lifted");
        }

        function test_the_owner_and_oneself_are_locked() {
            const c = open_console("sam");
            for (const name of ["sam", "olga"]) {
                const row = row_of(c, name);
                verify(shown_in(row, "RankLockedCaption"), name);
                for (const button of ["RankUserButton", "Ban24hButton", "PermaBanButton", "AdminMute1hButton", "UnbanButton"])
                    verify(!shown_in(row, button), name + " " + button);
            }
            verify(!shown_in(row_of(c, "ann"), "RankLockedCaption"));
            verify(shown_in(row_of(c, "ann"), "RankAdminButton"));
            // The lock holds in the detail too.
            for (const name of ["olga", "sam"]) {
                const d = open_detail(c, name);
                tryVerify(() => shown_in(detail(c), "DetailRankLocked"), 10000, name);
                verify(!shown_in(detail(c), "DetailBanRow"));
                verify(!shown_in(detail(c), "DetailMuteRow"));
                mouseClick(Tree.find(detail(c), "AdminDetailCloseButton"));
                tryVerify(() => detail(c) === null);
            }
            const d = open_detail(c, "ann");
            verify(!shown_in(d, "DetailRankLocked"));
            verify(shown_in(d, "DetailBanRow"));
        }

        function test_a_moderator_changes_no_ranks() {
            harness.make_staff("bob", "moderator");
            const c = open_console("bob");
            const ann = row_of(c, "ann");
            verify(!shown_in(ann, "RankUserButton"));
            verify(!shown_in(ann, "RankAdminButton"));
            verify(shown_in(ann, "Ban24hButton"));
        }

        function test_every_control_is_reachable_and_named() {
            const c = open_console("sam");
            tryVerify(() => cards(c).length === 2, 10000);
            open_detail(c, "ann");
            const controls = [];
            const walk = (item) => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i];
                    if (!child.visible) continue;
                    if (child.activeFocusOnTab) controls.push(child);
                    walk(child);
                }
            };
            walk(c);
            verify(controls.length > 20, "controls found: " + controls.length + " " + controls.map((x) => x.objectName).join(","));
            for (const control of controls) {
                const name = harness.accessible_text(control, "name");
                verify(name && String(name).length > 0, "a control without a name: " + control.objectName);
            }
        }

        function reopen_console(c) {
            mouseClick(Tree.find(c, "AdminConsoleCloseButton"));
            tryVerify(() => Tree.loaded(home(), "AdminConsole") === null, 10000, "Close closes it");
            mouseClick(Tree.find(home(), "RailAdminButton"));
            tryVerify(() => Tree.loaded(home(), "AdminConsole") !== null, 10000, "the console opens again");
            return Tree.loaded(home(), "AdminConsole");
        }

        function test_the_counters_fallback_notice_goes_once_real_counters_come() {
            harness.answer("GET", "/admin/stats", 500, '{"error":"counters are resting"}');
            let c = open_console("sam");
            // With the users listed, a failed load counts from the list and says so.
            c = reopen_console(c);
            const notice = () => Tree.loaded(c, "AdminConsoleNoticeLine");
            tryVerify(() => notice() !== null && notice().text.startsWith("Stats API: "), 10000, "the fallback is said");
            verify(notice().text.endsWith(" \u2014 showing counts from user list"), notice().text);
            compare(Tree.find(c, "StatUsers").value, 5);
            const loads = harness.requests_to("GET", "/admin/stats");
            // The counters answer again: the backend's own show, and the notice is gone.
            harness.clear_answers();
            harness.make_staff("bob", "moderator");
            c = reopen_console(c);
            tryVerify(() => harness.requests_to("GET", "/admin/stats") > loads, 10000, "the counters are asked again");
            tryCompare(Tree.find(c, "StatStaff"), "value", 3, 10000);
            tryVerify(() => notice() === null, 10000, "the fallback notice goes with real counters");
            compare(harness.bridge.admin.admin_action_status, "");
        }

        // Given a rank in the console, the other person's client offers the console at once, and
        // taking it back takes the console away: no restart, no new sign-in.
        function test_a_rank_given_while_signed_in_shows_at_once() {
            const c = open_console("sam");
            harness.start_second();
            const b = harness.second_bridge;
            const other = two.open_window(main_window, root, b);
            two.sign_in(b, "ann");
            const home_of_ann = () => {
                const loader = Tree.find(other.contentItem, "HomeView");
                return loader ? loader.item : null;
            };
            tryVerify(() => home_of_ann() !== null, 10000);
            const rail_button = () => Tree.find(home_of_ann(), "RailAdminButton");
            verify(!rail_button().visible);
            // Both clients listen on the backend's socket before the change is told.
            tryVerify(() => harness.open_sockets() >= 2, 10000, "both sockets are open");

            mouseClick(button_in(row_of(c, "ann"), "RankModButton"));
            tryCompare(harness.bridge, "toast_text", "Role updated", 10000);
            tryVerify(() => b.home.admin_available && rail_button().visible, 5000, "ann's rail offers the console");
            mouseClick(rail_button());
            tryVerify(() => Tree.loaded(home_of_ann(), "AdminConsole") !== null, 10000, "ann opens the console");

            // Taken back while her console is open: it closes, and the rail has no button.
            mouseClick(button_in(row_of(c, "ann"), "RankUserButton"));
            tryVerify(() => !b.home.admin_available && !rail_button().visible, 5000, "the console is taken away");
            tryVerify(() => Tree.loaded(home_of_ann(), "AdminConsole") === null, 5000, "her console closes");
        }

        // The second client, signed in as `name` in a window of its own; gives its home view.
        function second_window(name) {
            harness.start_second();
            const b = harness.second_bridge;
            const other = two.open_window(main_window, root, b);
            two.sign_in(b, name);
            tryVerify(() => Tree.find(other.contentItem, "HomeView").item !== null, 10000);
            // Both clients listen on the backend's socket before anything is told.
            tryVerify(() => harness.open_sockets() >= 2, 10000, "both sockets are open");
            return other;
        }

        // Banned for a day from the console, ann's window goes to the sign-in at once and says
        // she is banned and until when; signing in again says the same. The console counts her.
        function test_a_ban_tells_the_account_at_once_and_until_when() {
            const c = open_console("sam");
            const other = second_window("ann");
            const b = harness.second_bridge;
            tryCompare(Tree.find(c, "StatBanned"), "value", 0, 10000);
            mouseClick(button_in(row_of(c, "ann"), "Ban24hButton"));
            tryCompare(b, "app_screen", 0, 5000);
            const banned = /^This account is banned until \d{4}-\d\d-\d\d \d\d:\d\d$/;
            verify(banned.test(b.auth_error), b.auth_error);
            tryVerify(() => Tree.part(other.contentItem, "AuthErrorLine") !== null, 10000, "the sign-in screen says why");
            compare(Tree.find(Tree.part(other.contentItem, "AuthErrorLine"), "ErrorText").text, b.auth_error);
            const said = b.auth_error;
            // The counter follows the ban.
            tryCompare(Tree.find(c, "StatBanned"), "value", 1, 10000);
            tryCompare(Tree.find(Tree.find(c, "StatBanned"), "StatCardValue"), "text", "1");

            b.set_auth_mode(0);
            b.auth_username_edited("ann");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryVerify(() => harness.requests_to("POST", "/auth/login") >= 3, 10000, "the sign-in is tried");
            tryCompare(b, "auth_error", said, 10000);
            compare(b.app_screen, 0);

            // Lifted, she signs in again.
            mouseClick(button_in(row_of(c, "ann"), "UnbanButton"));
            tryCompare(Tree.find(c, "StatBanned"), "value", 0, 10000);
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
        }

        // "Delete msg" deletes the reported message for everyone: ann, who sees it in the group,
        // sees it go while her window stays open. "Ban author" bans bob.
        function test_a_reports_actions_do_what_they_say() {
            const c = open_console("sam");
            const other = second_window("ann");
            const b = harness.second_bridge;
            b.home.open_conversation(group_id);
            const bodies = () => harness.row_values(b.conversation.messages, "body");
            tryVerify(() => bodies().indexOf("<b>buy</b> cheap watches") >= 0, 10000, "ann reads the spam");
            tryVerify(() => cards(c).length === 2, 10000);
            mouseClick(button_in(cards(c).find((r) => r.reason === "Spam"), "ReportDeleteButton"));
            tryVerify(() => bodies().indexOf("<b>buy</b> cheap watches") < 0, 10000, "the spam goes from ann's window");
            verify(bodies().indexOf("you are all fools") >= 0, "the other message stays");
            const drawn = Tree.find_all(other.contentItem, "MessageBodyPart").map((t) => t.item ? t.item.text : t.text);
            verify(drawn.indexOf("you are all fools") >= 0, drawn.join(" | "));
            verify(drawn.indexOf("<b>buy</b> cheap watches") < 0, drawn.join(" | "));

            mouseClick(button_in(cards(c)[0], "ReportBanButton"));
            tryVerify(() => listed().length === 5 && harness.row_values(harness.bridge.admin.admin_users, "banned")[listed().indexOf("bob")],
                      10000, "bob is banned");
            tryCompare(Tree.find(c, "StatBanned"), "value", 1, 10000);
        }

        // The counters count: who is online, and the servers of the world.
        function test_the_counters_count_online_accounts_and_servers() {
            harness.add_server("ann", "Night Owls", "owls");
            harness.add_server("bob", "Den", "den");
            sign_in("sam");
            // Sam's client tells the backend it is online with its first tick.
            tryVerify(() => harness.requests_to("POST", "/presence/heartbeat") > 0, 15000, "sam is online");
            const button = Tree.find(home(), "RailAdminButton");
            tryVerify(() => button.visible, 10000);
            mouseClick(button);
            tryVerify(() => Tree.loaded(home(), "AdminConsole") !== null, 10000);
            const c = Tree.loaded(home(), "AdminConsole");
            tryCompare(Tree.find(c, "StatServers"), "value", 2, 10000);
            compare(Tree.find(c, "StatOnline").value, 1);
            compare(Tree.find(Tree.find(c, "StatOnline"), "StatCardValue").text, "1");
            compare(Tree.find(c, "StatUsers").value, 5);
        }

        // Only the staff rank an account holds looks chosen among its row's rank buttons, and
        // assistive technology hears that button, and no other, as checked.
        function test_a_rows_rank_buttons_show_its_staff_rank_only() {
            const c = open_console("sam");
            const ranks = ["RankUserButton", "RankModButton", "RankAdminButton"];
            const button = (username, name) => Tree.find(row_of(c, username), name);
            const looks = (username) => ranks.filter((name) => String(button(username, name).fill) === String(Theme.accent_tint));
            const checked = (username) => ranks.filter((name) => harness.accessible_state(button(username, name), "checked"));
            const chosen = (username, want) => String(looks(username)) === String(want) && String(checked(username)) === String(want);
            for (const name of ranks) {
                compare(harness.accessible_role(button("ann", name)), Accessible.Button, name);
                verify(harness.accessible_state(button("ann", name), "checkable"), name);
            }
            verify(!harness.accessible_state(button("ann", "Ban24hButton"), "checkable"), "a ban is no choice");
            verify(chosen("ann", []), "a user's row: looks " + looks("ann") + ", checked " + checked("ann"));
            mouseClick(button("ann", "RankModButton"));
            tryVerify(() => chosen("ann", ["RankModButton"]), 10000, "Mod looks chosen and is checked");
            // From the keyboard: Tab goes on from Mod to Admin, Space gives that rank.
            button("ann", "RankModButton").forceActiveFocus(Qt.TabFocusReason);
            harness.key_click(window, Qt.Key_Tab);
            tryVerify(() => button("ann", "RankAdminButton").activeFocus, 5000, "Tab reaches Admin");
            harness.key_click(window, Qt.Key_Space);
            tryVerify(() => chosen("ann", ["RankAdminButton"]), 10000, "Admin looks chosen and is checked");
            mouseClick(button("ann", "RankUserButton"));
            tryVerify(() => chosen("ann", []), 10000, "a user's row shows none chosen or checked");
            verify(chosen("bob", []), "bob: looks " + looks("bob") + ", checked " + checked("bob"));
        }

        function test_the_backdrop_and_close_end_the_console() {
            const c = open_console("sam");
            // A click inside the panel keeps it open.
            mouseClick(Tree.find(c, "UsersTitle"));
            verify(Tree.loaded(home(), "AdminConsole") !== null);
            mouseClick(Tree.find(c, "AdminConsoleBackdropArea"), 5, 5);
            tryVerify(() => Tree.loaded(home(), "AdminConsole") === null, 10000, "the backdrop closes it");
            mouseClick(Tree.find(home(), "RailAdminButton"));
            tryVerify(() => Tree.loaded(home(), "AdminConsole") !== null, 10000);
            mouseClick(Tree.find(Tree.loaded(home(), "AdminConsole"), "AdminConsoleCloseButton"));
            tryVerify(() => Tree.loaded(home(), "AdminConsole") === null, 10000, "Close closes it");
        }

        function test_a_normal_account_never_sees_the_console() {
            sign_in("ann");
            const button = Tree.find(home(), "RailAdminButton");
            verify(!button.visible);
            verify(!harness.bridge.home.admin_available);
            // Even a section change that did not come from the rail opens nothing; the backend
            // refuses the console's reads.
            harness.bridge.home.show_admin_section();
            tryVerify(() => harness.requests_to("GET", "/admin/stats") > 0, 10000);
            verify(Tree.loaded(home(), "AdminConsole") === null);
            compare(harness.row_values(harness.bridge.admin.reports, "id").length, 0);
            compare(harness.row_values(harness.bridge.admin.admin_users, "id").length, 0);
        }
    }
}
