import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The home view in the real window against the real core and the loopback backend: servers from
// the rail, the switch between servers and direct messages, a group from the new-group form, and
// the sidebar width that a drag saves and the next start shows again.
Item {
    id: root
    Component { id: main_window; Main {} }


    TestCase {
        name: "HomeView"
        when: windowShown

        function init() { harness.restart(); }

        function open_window() {
            const w = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            verify(w);
            tryCompare(harness.bridge, "connection_status", "Connected to server");
            return w;
        }

        function sign_up(b, name) {
            b.set_auth_mode(1);
            b.auth_username_edited(name);
            b.auth_password_edited("secret-pass-1");
            b.auth_email_edited(name + "@example.org");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 1);
            b.verify_code_edited(harness.mailed_code(name + "@example.org"));
            b.submit_verification_code();
            tryCompare(b, "app_screen", 2);
        }

        function sign_in(b, name) {
            b.auth_username_edited(name);
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2);
        }

        function home_of(w) {
            const loader = Tree.find(w.contentItem, "HomeView");
            tryVerify(() => loader.item !== null);
            return loader.item;
        }

        // Waits until every part that fades in has arrived, so a screenshot shows the settled view.
        function settled(w, home, name) {
            for (const part of ["WelcomePane", "ConversationView", "ConversationScrollList", "ChannelSidebar", "NoServerPlaceholder"]) {
                const loader = Tree.find(home, part);
                if (loader && loader.item) tryCompare(loader.item, "opacity", 1);
            }
            waitForRendering(w.contentItem);
            harness.screenshot(w, name);
        }

        function create_server(w, b, name) {
            mouseClick(Tree.find(home_of(w), "RailAddServerButton"));
            tryCompare(b.home, "add_server_open", true);
            // The add-server dialog's own inputs are another screen's; its messages are these.
            b.home.new_server_name_changed(name);
            b.home.create_server();
        }

        function test_rail_tooltip_names_the_hovered_button() {
            const w = open_window();
            sign_up(harness.bridge, "hover_user");
            const home = home_of(w);
            const tooltip = Tree.find(home, "RailTooltip");
            verify(!tooltip.active);
            for (const [name, text] of [["RailFriendsButton", "Friends"], ["RailAddServerButton", "Add a server"],
                                        ["RailHomeButton", "Home"]]) {
                const button = Tree.find(home, name);
                mouseMove(button, 30, 20);
                tryVerify(() => tooltip.item !== null && tooltip.item.text === text, 5000, text);
                // Right of the rail, 11 pixels below the top of the hovered button.
                compare(tooltip.x, 80);
                compare(tooltip.y, button.mapToItem(home, 0, 0).y + 11);
                compare(harness.accessible_text(Tree.find(tooltip.item, "RailTooltipText"), "name"), text);
            }
            // The bubble is drawn: a pixel of its margin left of the text.
            waitForRendering(w.contentItem);
            const margin = tooltip.mapToItem(w.contentItem, 4, 13);
            compare(harness.pixel(w, margin.x, margin.y).toString(), "#0f0c14");
            harness.screenshot(w, "home-rail-tooltip");
            // Leaving the fixed buttons drops the label.
            mouseMove(Tree.find(home, "ChatArea"), 300, 300);
            tryCompare(tooltip, "active", false);
        }

        function test_servers_from_the_rail_and_back_to_direct_messages() {
            const w = open_window();
            const b = harness.bridge;
            sign_up(b, "rail_user");
            const home = home_of(w);
            verify(Tree.find(home, "WelcomePane").active);
            verify(Tree.find(home, "NoChatsText").active);
            compare(Tree.find(home, "SectionTitle").text, "Direct");
            settled(w, home, "home-empty");

            create_server(w, b, "Night Owls");
            tryVerify(() => harness.requests_to("POST", "/servers") === 1 && !b.home.add_server_open, 10000);
            create_server(w, b, "Day Crew");
            tryVerify(() => harness.requests_to("POST", "/servers") === 2 && !b.home.add_server_open, 10000);
            // The backend announces the new servers on the socket; the list is fetched again.
            tryVerify(() => Tree.find_all(home, "ServerRow").length === 2, 10000);

            const rows = Tree.find_all(home, "ServerRow").sort((p, q) => p.parent.y - q.parent.y);
            mouseClick(rows[0]);
            tryVerify(() => rows[0].selected);
            verify(!rows[1].selected);
            compare(b.home.section, 3);
            verify(b.home.server_selected);
            tryVerify(() => Tree.find(home, "ChannelSidebar").active);
            verify(Tree.find(home, "ServerHeaderRow").active);
            const first_name = Tree.find(home, "ServerHeaderName").text;
            verify(first_name === "Night Owls" || first_name === "Day Crew", first_name);
            compare(Tree.find(home, "ChannelSidebarTitle").text, first_name);
            // A new server has no channel yet: its owner may make one from the sidebar's button
            // (the create-channel dialog is another screen; these are its messages), it is listed
            // once the backend announces it, and its row opens it.
            tryCompare(b.home, "can_manage_channels", true, 10000);
            tryVerify(() => Tree.find(home, "NewChannelButton").active);
            const new_channel = Tree.find(home, "NewChannelButton").item;
            compare(new_channel.label, "+ New channel");
            waitForRendering(w.contentItem);
            mouseClick(new_channel);
            tryCompare(b.home, "create_channel_open", true);
            b.home.dialog_new_channel_name_changed("lobby");
            b.home.dialog_create_channel();
            tryVerify(() => Tree.find_all(home, "ChannelRow").length > 0, 10000);
            // One row for the one channel.
            waitForRendering(w.contentItem);
            compare(Tree.find_all(home, "ChannelRow").length, 1);
            const channel = () => Tree.find_all(home, "ChannelRow").sort((p, q) => p.y - q.y)[0];
            compare(channel().label, "lobby");
            verify(!channel().selected);
            mouseClick(channel());
            tryVerify(() => channel().selected, 10000);
            tryVerify(() => Tree.find(home, "ConversationView").active);
            compare(Tree.find(home, "ChatTitle").text, "lobby");

            mouseClick(rows[1]);
            tryVerify(() => rows[1].selected);
            verify(!rows[0].selected);
            tryVerify(() => Tree.find(home, "ServerHeaderName").text !== first_name);
            settled(w, home, "home-with-servers");

            mouseClick(Tree.find(home, "RailHomeButton"));
            tryCompare(b.home, "section", 0);
            verify(!b.home.server_selected);
            tryVerify(() => Tree.find(home, "ConversationScrollList").active);
            verify(!Tree.find(home, "ChannelSidebar").active);
            verify(Tree.find(home, "WelcomePane").active);
            verify(Tree.find(home, "RailHomeButton").selected);
            verify(!rows[0].selected && !rows[1].selected);
        }

        function test_a_direct_conversation_and_back_from_a_section() {
            for (const name of ["dm_owner", "ada"])
                harness.add_user(name, "secret-pass-1", name + "@example.org", true);
            harness.befriend("dm_owner", "ada");
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "dm_owner");
            const home = home_of(w);
            verify(Tree.find(home, "NoChatsText").active);

            // The friends list's message button is another screen's; this is its message.
            b.home.open_direct_message("u-ada");
            tryVerify(() => Tree.find(home, "ConversationView").active, 10000);
            tryVerify(() => Tree.find_all(home, "ConversationRow").length === 1, 10000);
            const row = () => Tree.find_all(home, "ConversationRow")[0];
            compare(row().row_title, "ada");
            tryVerify(() => row().row_selected);
            verify(Tree.find(home, "DirectMessagesHeader").active);
            verify(!Tree.find(home, "NoChatsText").active);
            compare(Tree.find(home, "ChatTitle").text, "ada");
            // A friend's conversation shows the friend's avatar, not the channel mark.
            verify(Tree.find(home, "ChatHeaderAvatar").active);
            verify(!Tree.find(home, "HeaderHashMark").active);
            settled(w, home, "home-with-direct-messages");

            // Another section drops the list and the conversation; back in Direct both return.
            mouseClick(Tree.find(home, "RailFriendsButton"));
            tryCompare(b.home, "section", 1);
            verify(Tree.find(home, "RailFriendsButton").selected);
            verify(!Tree.find(home, "ConversationScrollList").active);
            tryVerify(() => Tree.find(home, "WelcomePane").active);
            compare(Tree.find(home, "SectionTitle").text, "Friends");
            compare(Tree.find(home, "SectionCaption").text, "FRIENDS");
            mouseClick(Tree.find(home, "RailHomeButton"));
            tryCompare(b.home, "section", 0);
            tryVerify(() => Tree.find(home, "ConversationScrollList").active);
            tryVerify(() => Tree.find_all(home, "ConversationRow").length === 1);
            mouseClick(row());
            tryVerify(() => Tree.find(home, "ConversationView").active);
            compare(Tree.find(home, "ChatTitle").text, "ada");
        }

        function test_a_group_from_the_new_group_form() {
            for (const name of ["group_owner", "ada", "bo"])
                harness.add_user(name, "secret-pass-1", name + "@example.org", true);
            harness.befriend("group_owner", "ada");
            harness.befriend("group_owner", "bo");
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "group_owner");
            const home = home_of(w);

            mouseClick(Tree.find(home, "NewGroupToggle"));
            tryVerify(() => Tree.find(home, "NewGroupForm").active);
            compare(Tree.find(home, "NewGroupToggleLabel").text, "Cancel");
            tryVerify(() => b.home.group_pick_friends.rowCount() === 2, 10000, "friends: " + b.home.group_pick_friends.rowCount());
            tryVerify(() => Tree.find_all(home, "GroupMemberPickRow").length === 2, 10000);

            // Nothing typed, nobody picked: the state's message under the button, nothing sent.
            mouseClick(Tree.find(home, "CreateGroupButton"));
            tryVerify(() => Tree.find(home, "GroupErrorText").active);
            compare(Tree.find(home, "GroupErrorText").item.text, "Enter a name and select at least one friend");
            compare(harness.requests_to("POST", "/conversations/group"), 0);

            const input = Tree.find(home, "GroupNameInput");
            mouseClick(input);
            harness.type_text(w, "Crew");
            tryCompare(b.home, "group_name", "Crew");
            const ada = Tree.find_all(home, "GroupMemberPickRow").filter(r => r.label === "ada")[0];
            mouseClick(Tree.find(ada, "PickBox"));
            tryVerify(() => ada.picked);
            mouseClick(Tree.find(home, "CreateGroupButton"));

            // Success closes the form and opens the group.
            tryVerify(() => !Tree.find(home, "NewGroupForm").active, 10000);
            compare(Tree.find(home, "NewGroupToggleLabel").text, "+ New group");
            compare(harness.requests_to("POST", "/conversations/group"), 1);
            tryVerify(() => Tree.find(home, "ConversationView").active, 10000);
            // The list shows the group once the backend announces it.
            const crew = () => Tree.find_all(home, "ConversationRow").filter(r => r.row_title === "Crew")[0];
            tryVerify(() => crew() !== undefined, 10000);
            verify(Tree.find(home, "DirectMessagesHeader").active);
            tryVerify(() => crew().row_selected);
            mouseClick(crew());
            tryCompare(Tree.find(home, "ChatTitle"), "text", "Crew");
            settled(w, home, "home-with-a-group");

            // To another section and back: a fresh list, the group still in it, and it opens again.
            mouseClick(Tree.find(home, "RailFriendsButton"));
            tryCompare(b.home, "section", 1);
            verify(!Tree.find(home, "ConversationScrollList").active);
            verify(!Tree.find(home, "ConversationView").active);
            mouseClick(Tree.find(home, "RailHomeButton"));
            tryCompare(b.home, "section", 0);
            tryVerify(() => crew() !== undefined);
            mouseClick(crew());
            tryVerify(() => Tree.find(home, "ConversationView").active);
            compare(Tree.find(home, "ChatTitle").text, "Crew");
        }

        function test_a_dragged_sidebar_width_is_saved_and_shown_after_a_restart() {
            const w = open_window();
            const b = harness.bridge;
            sign_up(b, "drag_user");
            const home = home_of(w);
            // The width the client starts with when nothing is saved.
            tryCompare(b.home, "sidebar_width", 260);
            const sidebar = Tree.find(home, "DirectMessageSidebar");
            compare(sidebar.width, 264);

            const handle = Tree.find(home, "SidebarDragArea");
            mousePress(handle, 2, 200);
            mouseMove(handle, 2, 200, -1, Qt.LeftButton);
            // Moves are given in window coordinates, so each step is measured from the press.
            mouseMove(handle, 32, 200, -1, Qt.LeftButton);
            mouseMove(Tree.find(home, "SidebarDragArea"), 32, 200, -1, Qt.LeftButton);
            tryCompare(b.home, "sidebar_width", 290);
            mouseRelease(Tree.find(home, "SidebarDragArea"), 32, 200);
            tryVerify(() => harness.data_file("panel_prefs.txt").startsWith("290"));

            // Far to the left stops at the narrowest width.
            const again = Tree.find(home, "SidebarDragArea");
            mousePress(again, 2, 200);
            mouseMove(again, 2, 200, -1, Qt.LeftButton);
            mouseMove(again, -400, 200, -1, Qt.LeftButton);
            tryCompare(b.home, "sidebar_width", 180);
            mouseRelease(again, -400, 200);
            tryVerify(() => harness.data_file("panel_prefs.txt").startsWith("180"));
            mousePress(Tree.find(home, "SidebarDragArea"), 2, 200);
            mouseMove(Tree.find(home, "SidebarDragArea"), 2, 200, -1, Qt.LeftButton);
            mouseMove(Tree.find(home, "SidebarDragArea"), 112, 200, -1, Qt.LeftButton);
            tryCompare(b.home, "sidebar_width", 290);
            mouseRelease(Tree.find(home, "SidebarDragArea"), 112, 200);
            tryVerify(() => harness.data_file("panel_prefs.txt").startsWith("290"));

            w.destroy();
            harness.restart_client();
            const w2 = open_window();
            const b2 = harness.bridge;
            tryCompare(b2, "app_screen", 2, 10000);
            tryCompare(b2.home, "sidebar_width", 290);
            tryCompare(Tree.find(home_of(w2), "DirectMessageSidebar"), "width", 294);
        }
    }
}
