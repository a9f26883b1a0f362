import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// Long names in the real window against the real core and the loopback backend: a group's title,
// a server's name and a toast's text are cut short within their space, and the conversation
// header keeps its buttons in the window.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "LongTexts"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }

        function sign_in(name) {
            const b = harness.bridge;
            b.auth_username_edited(name);
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
        }
        function window_x(item, x) { return item.mapToItem(ui.window.contentItem, x, 0).x; }
        // The item's text is cut short and drawn inside `room` (an item or a width from its left).
        function elided_within(item, right_edge) {
            verify(item.truncated, item.objectName + " is cut short");
            verify(window_x(item, item.width) <= right_edge + 0.5,
                   item.objectName + " ends at " + window_x(item, item.width) + ", past " + right_edge);
        }

        function test_a_long_group_title_keeps_the_header_buttons_in_the_window() {
            harness.add_friends("writer", "ada");
            const title = "The long-running committee on naming things and other hard problems ".repeat(3);
            const group = harness.add_group(title, ["writer", "ada"]);
            const w = ui.open(main_window, root);
            sign_in("writer");
            const b = harness.bridge;
            tryVerify(() => harness.row_values(b.home.conversations, "id").indexOf(group) >= 0, 10000);
            b.home.open_conversation(group);
            tryVerify(() => ui.shown("ConversationView"), 10000);
            tryCompare(ui.part("ConversationView"), "opacity", 1);
            tryCompare(ui.part("ChatTitle"), "text", title);
            waitForRendering(w.contentItem);
            for (const name of ["MembersButton", "PinButton"]) {
                const button = ui.part(name);
                verify(window_x(button, button.width) <= w.width - 12, name + " is pushed out");
            }
            const header_title = ui.part("ChatTitle");
            elided_within(header_title, window_x(ui.part("DisappearTimerButton"), 0));
            const row = Tree.find_all(w.contentItem, "ConversationRow")[0];
            elided_within(Tree.find(row, "ConversationTitle"), window_x(row, row.width));
            harness.screenshot(w, "long-group-title");

            // A narrower window takes from the title, not from the buttons.
            const before = header_title.width;
            w.width = w.minimumWidth;
            tryVerify(() => header_title.width < before);
            const members = ui.part("MembersButton");
            verify(window_x(members, members.width) <= w.width - 12);
        }

        function test_a_long_server_name_is_cut_short_in_the_sidebar() {
            harness.add_user("owner", "secret-pass-1", "owner@example.org", true);
            const name = "Nocturnal society of people who stay up far too late ".repeat(2);
            harness.add_server("owner", name, "night-code");
            const w = ui.open(main_window, root);
            sign_in("owner");
            const home = Tree.find(w.contentItem, "HomeView").item;
            tryVerify(() => Tree.find_all(home, "ServerRow").length === 1, 10000);
            mouseClick(Tree.find_all(home, "ServerRow")[0]);
            tryVerify(() => ui.shown("ChannelSidebar"), 10000);
            tryCompare(ui.part("ServerHeaderName"), "text", name);
            const panel = ui.part("SidebarPanel");
            const right = window_x(panel, panel.width);
            waitForRendering(w.contentItem);
            elided_within(ui.part("ServerHeaderName"), right);
            elided_within(ui.part("ChannelSidebarTitle"), right);
            harness.screenshot(w, "long-server-name");
        }

        // A friend whose display name runs to 10 MB (written into the backend's world: its
        // routes refuse such a name) shows in the friends list by its first 256 characters,
        // and so do the direct conversation's title and the profile card.
        function test_an_enormous_name_from_the_backend_is_cut() {
            harness.add_friends("writer", "ada");
            const cut = "\u00e9" + "n".repeat(254) + "\u00e9";  // 256 characters, two of two bytes
            harness.set_user_text("ada", "display_name", cut + "x".repeat(10 * 1024 * 1024));
            const w = ui.open(main_window, root);
            sign_in("writer");
            const b = harness.bridge;
            mouseClick(ui.part("RailFriendsButton"));
            const row = () => Tree.find_all(w.contentItem, "FriendRow").filter(r => r.visible)[0];
            tryVerify(() => row() !== undefined, 10000, "ada is listed");
            tryCompare(row(), "name", cut, 10000);
            const name = Tree.find(row(), "FriendName");
            compare(name.text, cut);
            waitForRendering(w.contentItem);
            // Drawn, not blank; what does not fit is cut at the card's edge.
            verify(name.contentWidth > 0 && window_x(name, 0) < window_x(row(), row().width), "the name is drawn in its row");
            harness.screenshot(w, "enormous-friend-name");

            b.home.home_open_profile(harness.user_id("ada"));
            tryCompare(b.profile, "profile_display_name", cut, 10000);
            const page = Tree.find(w.contentItem, "ProfilePage");
            tryVerify(() => page.item !== null, 10000);
            waitForRendering(w.contentItem);
            mouseClick(Tree.find(page.item, "ProfileBackButton"));
            tryCompare(b, "app_screen", 2, 10000);
            b.home.open_direct_message(harness.user_id("ada"));
            tryCompare(b.conversation, "chat_title", cut, 10000);
        }

        function test_a_long_toast_stays_inside_the_window() {
            harness.add_user("reader", "secret-pass-1", "reader@example.org", true);
            const w = ui.open(main_window, root);
            sign_in("reader");
            const text = "The server list could not be loaded because something far away went wrong ".repeat(4);
            harness.answer("GET", "/servers", 500, JSON.stringify({error: text}));
            harness.open_link("ozmira://join/anything");
            tryVerify(() => ui.shown("ToastNotice"), 10000, "the failed look-up shows as the toast");
            const box = Tree.find(ui.part("ToastNotice"), "ToastBox");
            const label = Tree.find(ui.part("ToastNotice"), "ToastText");
            tryVerify(() => label.text.length > 100, 5000, "the toast: " + label.text);
            waitForRendering(w.contentItem);
            verify(window_x(box, 0) >= 0 && window_x(box, box.width) <= w.width, "the toast runs past the window");
            elided_within(label, window_x(box, box.width));
            harness.screenshot(w, "long-toast");
        }
    }
}
