import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The window with the keyboard alone, in the real window against the real core and the loopback
// backend: Tab walks the sign-in screen and the home view in reading order, every stop tells
// assistive technology its name and role, and Enter or Space works each one.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "Keyboard"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }

        // Tab from wherever the keyboard is until the walk comes round again; the stops in order.
        function walk(w) {
            const stops = [];
            for (let i = 0; i < 80; ++i) {
                harness.key_click(w, Qt.Key_Tab);
                const item = w.activeFocusItem;
                if (stops.length > 0 && item === stops[0]) return stops;
                verify(stops.indexOf(item) < 0, "Tab came back to " + describe(item) + " before the first stop");
                stops.push(item);
            }
            fail("Tab never came round: " + stops.map(describe).join(", "));
        }
        function inside(item, outer) {
            for (let p = item; p; p = p.parent) if (p === outer) return true;
            return false;
        }
        function describe(item) {
            for (let p = item; p; p = p.parent) if (p.objectName) return p.objectName;
            return String(item);
        }
        // Where the part named `name` (or the first of a list of parts) is met in the walk.
        function place(stops, name) {
            const parts = Tree.find_all(ui.window.contentItem, name);
            for (let i = 0; i < stops.length; ++i)
                if (parts.some(p => inside(stops[i], p))) return i;
            return -1;
        }
        // A password input is read through its stand-in, which tells nothing of the value.
        function spoken(item) {
            if (item.echoMode === TextInput.Password) return Tree.find(item.parent, "PasswordAccessible");
            return item;
        }
        function field_of(item) {
            for (let p = item; p; p = p.parent) if (Tree.find(p, "FieldCaption")) return p;
            return null;
        }
        function check_stops_speak(stops) {
            const roles = [Accessible.Button, Accessible.CheckBox, Accessible.RadioButton, Accessible.EditableText, Accessible.List];
            for (const stop of stops) {
                const s = spoken(stop);
                // The toolkit tells no name of a password edit at all; the caption above names it.
                const name = s === stop ? harness.accessible_text(s, "name")
                                        : harness.accessible_text(Tree.find(field_of(stop), "FieldCaption"), "name");
                verify(name !== undefined && String(name).length > 0, describe(stop) + " has no accessible name");
                verify(roles.indexOf(harness.accessible_role(s)) >= 0,
                       describe(stop) + " has the role " + harness.accessible_role(s));
            }
        }
        function in_order(all_stops, names) {
            // The walk starts wherever the keyboard was: read it from the first name on.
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
        // Tabs until `name` (the focused item or one around it) holds the keyboard; gives it.
        function tab_to(w, name) {
            const seen = [];
            for (let i = 0; i < 80; ++i) {
                for (let p = w.activeFocusItem; p; p = p.parent) if (p.objectName === name) return p;
                seen.push(w.activeFocusItem ? describe(w.activeFocusItem) : "nothing");
                harness.key_click(w, Qt.Key_Tab);
            }
            fail("Tab does not reach " + name + ": " + seen.slice(20, 40).join(", "));
        }

        function test_the_sign_in_screen_with_the_keyboard_alone() {
            harness.add_user("walker", "secret-pass-1", "walker@example.org", true);
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            // The user name has the keyboard when the screen opens.
            verify(inside(w.activeFocusItem, ui.part("UsernameField")), describe(w.activeFocusItem));
            harness.type_text(w, "walker");
            harness.key_click(w, Qt.Key_Tab);
            verify(inside(w.activeFocusItem, ui.part("PasswordField")));
            harness.type_text(w, "secret-pass-1");
            tryCompare(b, "auth_password", "secret-pass-1");

            const stops = walk(w);
            in_order(stops, ["UsernameField", "PasswordField", "SubmitButton", "ForgotPasswordLink", "ModeLink"]);
            check_stops_speak(stops);
            // Every stop is a control: nothing the user cannot see or use.
            for (const stop of stops) verify(stop.visible && stop.enabled, describe(stop));

            // Space on the link changes the form; Enter on the main button signs in.
            tab_to(w, "ModeLink");
            harness.key_click(w, Qt.Key_Space);
            tryCompare(b, "auth_mode", 1);
            tab_to(w, "ModeLink");
            harness.key_click(w, Qt.Key_Return);
            tryCompare(b, "auth_mode", 0);
            tab_to(w, "SubmitButton");
            harness.key_click(w, Qt.Key_Enter);
            tryCompare(b, "app_screen", 2, 10000);
        }

        function test_the_home_view_with_the_keyboard_alone() {
            harness.add_friends("walker", "ada");
            const group = harness.add_group("Crew", ["walker", "ada"]);
            harness.add_server("walker", "Night Owls", "owl-code");
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("walker");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => harness.row_values(b.home.conversations, "id").indexOf(group) >= 0, 10000);
            tryVerify(() => Tree.find_all(w.contentItem, "ServerRow").length === 1, 10000);
            b.home.open_conversation(group);
            tryVerify(() => ui.shown("ConversationView"), 10000);
            tryCompare(b.conversation, "composer_enabled", true);

            const stops = walk(w);
            in_order(stops, ["RailHomeButton", "ServerRow", "RailAddServerButton", "RailFriendsButton", "RailRequestsButton",
                             "NewGroupToggle", "ConversationRow", "MicButton", "HeadphonesButton", "SettingsButton",
                             "DisappearTimerButton", "StoreToggleButton", "ClearHistoryButton", "PinButton", "MembersButton",
                             "MessageList", "AttachImageButton", "VoiceNoteButton", "ComposerInput", "EmojiButton"]);
            check_stops_speak(stops);
            for (const stop of stops) verify(stop.visible && stop.enabled, describe(stop));
            harness.screenshot(w, "home-keyboard-walk");

            // Enter and Space work what Tab reached.
            tab_to(w, "RailFriendsButton");
            harness.key_click(w, Qt.Key_Space);
            tryCompare(b.home, "section", 1);
            tab_to(w, "ServerRow");
            harness.key_click(w, Qt.Key_Return);
            tryCompare(b.home, "section", 3);
            tryVerify(() => ui.shown("ChannelSidebar"), 10000);
            // The owner reaches the server's heading, its buttons and its channel sections.
            const server_stops = walk(w);
            in_order(server_stops, ["ServerRow", "ServerHeaderRow", "ServerSettingsButton", "CopyInviteLinkButton"]);
            check_stops_speak(server_stops);
            tab_to(w, "RailHomeButton");
            harness.key_click(w, Qt.Key_Enter);
            tryCompare(b.home, "section", 0);
            // The new-group form: the toggle opens it, the friend's box picks, Escape closes it.
            tab_to(w, "NewGroupToggle");
            harness.key_click(w, Qt.Key_Space);
            tryVerify(() => ui.shown("NewGroupForm"));
            tryVerify(() => Tree.find_all(w.contentItem, "GroupMemberPickRow").length === 1, 10000);
            const box = tab_to(w, "PickBox");
            compare(harness.accessible_role(box), Accessible.CheckBox);
            compare(harness.accessible_text(box, "name"), "ada");
            harness.key_click(w, Qt.Key_Space);
            tryVerify(() => Tree.find_all(w.contentItem, "GroupMemberPickRow")[0].picked);
            harness.key_click(w, Qt.Key_Escape);
            tryVerify(() => !ui.shown("NewGroupForm"));
            // A conversation row opens with the keyboard.
            tab_to(w, "ConversationRow");
            harness.key_click(w, Qt.Key_Return);
            tryVerify(() => ui.shown("ConversationView"), 10000);
        }

        function test_the_message_bar_and_reactions_with_the_keyboard() {
            harness.add_friends("walker", "ada");
            const group = harness.add_group("Crew", ["walker", "ada"]);
            harness.add_message(group, "ada", "hello");
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("walker");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => harness.row_values(b.home.conversations, "id").indexOf(group) >= 0, 10000);
            b.home.open_conversation(group);
            const row = () => Tree.find_all(w.contentItem, "MessageListRow").filter(r => r.body === "hello")[0];
            tryVerify(() => row() !== undefined, 10000);
            // The bar's entries are buttons: Space on a quick reaction reacts, and the reaction's
            // chip is a button that takes it back.
            mouseMove(row(), row().width / 2, 8);
            tryVerify(() => Tree.loaded(row(), "MessageActionBar") !== null, 10000);
            const reply = Tree.loaded(Tree.loaded(row(), "MessageActionBar"), "MenuReplyItem");
            compare(harness.accessible_role(reply), Accessible.Button);
            compare(harness.accessible_text(reply, "name"), "Reply");
            const quick = Tree.find_all(Tree.loaded(row(), "MessageActionBar"), "QuickReactionButton")[0];
            quick.forceActiveFocus(Qt.TabFocusReason);
            harness.key_click(w, Qt.Key_Space);
            const chips = () => Tree.find_all(w.contentItem, "ReactionChip").filter(c => c.visible);
            tryVerify(() => chips().length === 1, 10000);
            // The pointer leaves: the bar goes, and the keyboard walks from the rail to the chip.
            mouseMove(ui.part("ComposerBox"), 100, 10);
            tryVerify(() => Tree.loaded(row(), "MessageActionBar") === null, 5000);
            ui.part("RailHomeButton").forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => chips().length === 1 && harness.accessible_role(chips()[0]) === Accessible.Button, 5000);
            const chip = chips()[0];
            compare(harness.accessible_role(chip), Accessible.Button);
            verify(String(harness.accessible_text(chip, "name")).length > 0);
            tab_to(w, "ReactionChip");
            harness.key_click(w, Qt.Key_Return);
            tryVerify(() => chips().length === 0, 10000);
        }
    }
}
