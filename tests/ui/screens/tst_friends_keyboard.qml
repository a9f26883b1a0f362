import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The Friends and Invites sections with the keyboard alone, in the real window against the real
// core: Tab reaches every field and button in reading order, each tells assistive technology its
// name and role, Enter and Space work them, and the block question keeps the keyboard.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "FriendsKeyboard"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }

        function describe(item) {
            for (let p = item; p; p = p.parent) if (p.objectName) return p.objectName;
            return String(item);
        }
        function inside(item, outer) {
            for (let p = item; p; p = p.parent) if (p === outer) return true;
            return false;
        }
        // Tab from wherever the keyboard is until the walk comes round again; the stops in order.
        function walk(w) {
            const stops = [];
            for (let i = 0; i < 120; ++i) {
                harness.key_click(w, Qt.Key_Tab);
                const item = w.activeFocusItem;
                if (stops.length > 0 && item === stops[0]) return stops;
                verify(stops.indexOf(item) < 0, "Tab came back to " + describe(item) + " before the first stop");
                stops.push(item);
            }
            fail("Tab never came round: " + stops.map(describe).join(", "));
        }
        function place(stops, name) {
            const parts = Tree.find_all(ui.window.contentItem, name);
            for (let i = 0; i < stops.length; ++i)
                if (parts.some(p => stops[i] === p || inside(stops[i], p))) return i;
            return -1;
        }
        function in_order(all_stops, names) {
            const first = place(all_stops, names[0]);
            const stops = first < 0 ? all_stops : all_stops.slice(first).concat(all_stops.slice(0, first));
            let last = -1;
            for (const name of names) {
                const at = place(stops, name);
                verify(at >= 0, name + " is not reached by Tab: " + stops.map(describe).join(", "));
                verify(at > last, name + " comes out of reading order: " + stops.map(describe).join(", "));
                last = at;
            }
        }
        function check_stops_speak(stops) {
            for (const stop of stops) {
                const name = harness.accessible_text(stop, "name");
                verify(name !== undefined && String(name).length > 0, describe(stop) + " has no accessible name");
                verify([Accessible.Button, Accessible.EditableText].indexOf(harness.accessible_role(stop)) >= 0,
                       describe(stop) + " has the role " + harness.accessible_role(stop));
                verify(stop.visible && stop.enabled, describe(stop));
            }
        }
        function tab_to(w, name) {
            for (let i = 0; i < 120; ++i) {
                for (let p = w.activeFocusItem; p; p = p.parent) if (p.objectName === name) return p;
                harness.key_click(w, Qt.Key_Tab);
            }
            fail("Tab does not reach " + name);
        }
        function focused_name(w) { return describe(w.activeFocusItem); }

        function test_the_friends_section_with_the_keyboard_alone() {
            harness.add_friends("ann", "ben");
            harness.add_user("cara", "secret-pass-1", "cara@example.org", true);
            harness.add_user("dave", "secret-pass-1", "dave@example.org", true);
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("ann");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            b.home.ask_block_user(harness.user_id("dave"));
            b.home.block_user(harness.user_id("dave"));
            tryVerify(() => harness.row_values(b.home.blocked_users, "name").join() === "dave", 10000);

            tab_to(w, "RailFriendsButton");
            harness.key_click(w, Qt.Key_Space);
            tryCompare(b.home, "section", 1);
            tryVerify(() => Tree.find_all(w.contentItem, "FriendRow").length === 1, 10000);
            tryVerify(() => Tree.find_all(w.contentItem, "SuggestionRow").length > 0, 10000);

            const stops = walk(w);
            in_order(stops, ["RailFriendsButton", "PeopleSearchInput", "SendRequestButton", "RequestNoteInput",
                             "AllFriendsTab", "OnlineFriendsTab", "FavoriteFriendsTab", "FriendFilterInput",
                             "SuggestionAddButton", "SuggestionProfileButton",
                             "FriendFavoriteButton", "FriendMessageButton", "FriendProfileButton",
                             "FriendRemoveButton", "FriendBlockButton", "UnblockButton", "MicButton"]);
            check_stops_speak(stops);
            compare(harness.accessible_text(Tree.find(w.contentItem, "PeopleSearchInput"), "name"), "Search people or @username");
            compare(harness.accessible_text(Tree.loaded(Tree.find(w.contentItem, "FriendRow"), "FriendBlockButton"), "name"), "Block ben");
            compare(harness.accessible_text(Tree.find(w.contentItem, "UnblockButton"), "name"), "Unblock dave");

            // Typing and Enter: the search runs, Enter sends the request to the typed name.
            tab_to(w, "PeopleSearchInput");
            harness.type_text(w, "@cara");
            tryVerify(() => Tree.find_all(w.contentItem, "PeopleSearchRow").length === 1, 10000);
            harness.key_click(w, Qt.Key_Return);
            tryCompare(b, "toast_text", "Friend request sent", 10000);

            // A tab with Space; the list follows.
            tab_to(w, "FavoriteFriendsTab");
            harness.key_click(w, Qt.Key_Space);
            tryCompare(b.home, "friends_tab", 2);
            tryVerify(() => ui.part("NoFriendsText") !== null);
            tab_to(w, "AllFriendsTab");
            harness.key_click(w, Qt.Key_Return);
            tryCompare(b.home, "friends_tab", 0);
            tryVerify(() => Tree.find_all(w.contentItem, "FriendRow").length === 1);

            // Block with Space: the question takes the keyboard on its safe answer, Cancel gives
            // it back to Block, and Space, Space never blocks.
            tab_to(w, "FriendBlockButton");
            harness.key_click(w, Qt.Key_Space);
            tryVerify(() => focused_name(w) === "FriendBlockCancelButton", 5000);
            compare(b.home.block_confirm_user, harness.user_id("ben"));
            harness.key_click(w, Qt.Key_Space);
            tryVerify(() => focused_name(w) === "FriendBlockButton", 5000);
            compare(b.home.block_confirm_user, "");
            compare(harness.requests_to("POST", "/blocks/" + harness.user_id("ben")), 0);
            // Shift+Tab to Yes blocks.
            harness.key_click(w, Qt.Key_Space);
            tryVerify(() => focused_name(w) === "FriendBlockCancelButton", 5000);
            harness.key_click(w, Qt.Key_Backtab, Qt.ShiftModifier);
            compare(focused_name(w), "FriendBlockYesButton");
            compare(harness.accessible_text(w.activeFocusItem, "name"), "Yes, block ben");
            harness.key_click(w, Qt.Key_Return);
            tryCompare(b, "toast_text", "User blocked", 10000);
            tryVerify(() => Tree.find_all(w.contentItem, "BlockedRow").length === 2, 10000);
        }

        function test_the_requests_section_with_the_keyboard_alone() {
            harness.add_user("ann", "secret-pass-1", "ann@example.org", true);
            harness.add_user("ben", "secret-pass-1", "ben@example.org", true);
            harness.add_user("cara", "secret-pass-1", "cara@example.org", true);
            harness.add_friend_request("ben", "ann", "hi");
            harness.add_friend_request("ann", "cara", "");
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("ann");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            tab_to(w, "RailRequestsButton");
            harness.key_click(w, Qt.Key_Return);
            tryCompare(b.home, "section", 2);
            tryVerify(() => Tree.find_all(w.contentItem, "IncomingRequestRow").length === 1, 10000);
            tryVerify(() => Tree.find_all(w.contentItem, "OutgoingRequestRow").length === 1, 10000);

            const stops = walk(w);
            in_order(stops, ["RailRequestsButton", "AcceptAllButton", "DeclineAllButton", "RequestAcceptButton",
                             "RequestDeclineButton", "RequestProfileButton", "IncomingBlockButton",
                             "OutgoingCancelButton", "OutgoingProfileButton", "MicButton"]);
            check_stops_speak(stops);
            compare(harness.accessible_text(Tree.find(w.contentItem, "RequestAcceptButton"), "name"), "Accept ben");
            compare(harness.accessible_text(Tree.find(w.contentItem, "RequestNoteText"), "name"), "hi");

            // Enter on Accept answers the request.
            tab_to(w, "RequestAcceptButton");
            harness.key_click(w, Qt.Key_Return);
            tryVerify(() => Tree.find_all(w.contentItem, "IncomingRequestRow").length === 0, 10000);
            tryVerify(() => harness.row_values(b.home.friends, "name").join() === "ben", 10000);
            // Space on the outgoing Cancel withdraws the other.
            tab_to(w, "OutgoingCancelButton");
            harness.key_click(w, Qt.Key_Space);
            tryVerify(() => Tree.find_all(w.contentItem, "OutgoingRequestRow").length === 0, 10000);
        }
    }
}
