import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The window at the sizes small or scaled screens give it (in its own pixels: 1366 x 768 at
// scale 1 less a frame, 1600 x 1000 at scale 2, 1280 x 720 at scale 1.5, and the least size the
// window may be made) and at its first size and 1010 px, with a server's channel open: the composer's field shows its whole
// placeholder beside its buttons and the emoji button stands clear of it, the header shows the
// channel's whole name, the user bar the user's whole name (where the sidebar keeps its width),
// and the welcome text stays inside the chat area.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "SmallScreens"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }

        function window_x(item, x) { return item.mapToItem(ui.window.contentItem, x, 0).x; }
        function window_y(item, y) { return item.mapToItem(ui.window.contentItem, 0, y).y; }
        function whole(item, what) {
            verify(item && item.visible, what + " is not shown");
            verify(!item.truncated, what + " is cut short: " + item.width + " of " + item.implicitWidth);
        }

        function test_a_channel_stays_usable_at_every_size_the_window_fits_data() {
            return [
                {tag: "1366x768 at scale 1", width: 1366, height: 740, whole_name: true},
                {tag: "the window's first size", width: 1180, height: 760, whole_name: true},
                {tag: "1010 px wide", width: 1010, height: 700, whole_name: true},
                {tag: "1600x1000 at scale 2", width: 798, height: 474, whole_name: true},
                {tag: "1280x720 at scale 1.5", width: 852, height: 454, whole_name: true},
                // The sidebar narrowed to its least width leaves the name the least room.
                {tag: "the least size", width: Theme.window_least_width, height: Theme.window_least_height, whole_name: false},
            ];
        }
        function test_a_channel_stays_usable_at_every_size_the_window_fits(data) {
            harness.add_user("alice", "secret-pass-1", "alice@example.org", true);
            harness.set_user_text("alice", "display_name", "Alice Andersen");
            harness.add_server("alice", "Garden club", "garden-code");
            const w = ui.open(main_window, root);
            w.width = data.width;
            w.height = data.height;
            const b = harness.bridge;
            b.auth_username_edited("alice");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            const home = Tree.find(w.contentItem, "HomeView").item;
            tryVerify(() => Tree.find_all(home, "ServerRow").length === 1, 10000);
            mouseClick(Tree.find_all(home, "ServerRow")[0]);
            tryVerify(() => b.home.server_selected, 10000);
            tryVerify(() => ui.shown("WelcomePane"), 10000);
            waitForRendering(w.contentItem);
            const chat = ui.part("ChatArea");
            for (const text of Tree.find_all(ui.part("WelcomePane"), "").filter(i => typeof i.text === "string" && i.visible)) {
                verify(window_x(text, 0) >= window_x(chat, 0) - 0.5 && window_x(text, text.width) <= window_x(chat, chat.width) + 0.5,
                       "\"" + text.text + "\" runs out of the chat area");
            }

            b.home.toggle_create_channel();
            tryCompare(b.home, "create_channel_open", true);
            b.home.dialog_new_channel_name_changed("general");
            b.home.dialog_create_channel();
            tryVerify(() => Tree.find_all(home, "ChannelRow").length > 0, 10000);
            const channel = () => Tree.find_all(home, "ChannelRow").sort((p, q) => p.y - q.y)[0];
            waitForRendering(channel());
            mouseClick(channel());
            tryVerify(() => ui.shown("ConversationView"), 10000);
            tryCompare(ui.part("ConversationView"), "opacity", 1);
            tryCompare(ui.part("ChatTitle"), "text", "general", 10000);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "small-screen-" + data.width + "x" + data.height);

            const hint = Tree.loaded(ui.part("ComposerInputFrame"), "ComposerHint");
            whole(hint, "the composer's placeholder");
            const emoji = ui.part("EmojiButton");
            verify(window_x(hint, hint.width) <= window_x(emoji, 0),
                   "the emoji button at " + window_x(emoji, 0) + " covers the field, which ends at " + window_x(hint, hint.width));
            verify(window_x(emoji, emoji.width) <= w.width, "the emoji button is out of the window");
            whole(ui.part("ChatTitle"), "the channel's name");
            compare(ui.part("OwnName").text, "Alice Andersen");
            if (data.whole_name) whole(ui.part("OwnName"), "the user's name");
            const composer = ui.part("ComposerBox");
            verify(window_y(composer, composer.height) <= w.height + 0.5, "the composer is below the window's edge");
        }
    }
}
