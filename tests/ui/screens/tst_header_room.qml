import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// A live direct conversation with a friend of a long name, in the window at its first size, a
// little narrower and at its minimum, on the real clients and the loopback backend (its CTest
// entries run it at scale 1 and at QT_SCALE_FACTOR=2): the friend's name, the encryption line
// and the safety code are painted whole and clear of every button, and each action that folded
// away does from the "More" menu, in one click, what its button did. Narrower than the minimum
// (a small screen at scale 2) the encryption line alone is cut short.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "HeaderRoom"
        when: windowShown
        property TwoClients two: TwoClients { test: test }
        readonly property string friend: "bartholomew_quill"
        readonly property string refused_history:
            "Could not change this chat's history setting: Per-chat history settings are not available"

        function home_of(w) {
            const loader = Tree.find(w.contentItem, "HomeView");
            tryVerify(() => loader.item !== null);
            return loader.item;
        }
        function part(home, name) {
            const loader = Tree.find(home, name);
            tryVerify(() => loader.active && loader.item !== null, 10000, name);
            return loader.item;
        }
        function box(w, item) {
            const p = item.mapToItem(w.contentItem, 0, 0);
            return {x: p.x, y: p.y, right: p.x + item.width, bottom: p.y + item.height};
        }
        function overlap(a, b) {
            return a.x < b.right - 0.5 && b.x < a.right - 0.5 && a.y < b.bottom - 0.5 && b.y < a.bottom - 0.5;
        }
        function in_menu(item) {
            for (let q = item; q; q = q.parent) if (q.objectName === "HeaderMoreMenuPanel") return true;
            return false;
        }
        function menu_shown(home) { return Tree.find(home, "HeaderMoreMenu").visible; }
        function open_menu(w, home) {
            const more = Tree.find(home, "HeaderMoreButton");
            verify(more.visible, "the actions fold into \"More\"");
            if (!menu_shown(home)) mouseClick(more);
            tryVerify(() => menu_shown(home), 5000, "More opens its menu");
            waitForRendering(w.contentItem);
        }

        // A text painted whole: as wide as its text, not cut, inside the window and under no button
        // of the header.
        function check_whole(w, home, text, what) {
            verify(text.visible && text.text.length > 0, what + " is not shown");
            verify(!text.truncated, what + " is cut short: " + text.width + " of " + text.implicitWidth);
            verify(text.width >= text.implicitWidth - 0.5, what + " is " + text.width + " of " + text.implicitWidth);
            const b = box(w, text);
            verify(b.x >= 0 && b.right <= w.width + 0.5, what + " runs out of the window");
            const buttons = ["VerifyKeyButton", "CallButton", "DisappearTimerButton", "StoreToggleButton",
                             "ClearHistoryButton"].map(n => Tree.find(home, n)).filter(l => l.active && l.item)
                            .map(l => l.item).concat(["HeaderMoreButton", "PinButton", "MembersButton"].map(n => Tree.find(home, n)));
            for (const button of buttons) {
                if (!button.visible || in_menu(button)) continue;
                verify(!overlap(b, box(w, button)), what + " is under " + button.objectName);
            }
        }
        function check_header(w, home, bridge, pill_whole) {
            waitForRendering(w.contentItem);
            const title = Tree.find(home, "ChatTitle");
            compare(title.text, friend);
            check_whole(w, home, title, "the friend's name");
            const pill = part(home, "SecureChannelPill");
            verify(pill.text.startsWith("End-to-end encrypted"), pill.text);
            const line = Tree.find(pill, "KeyStatePillText");
            if (pill_whole) {
                compare(pill.width, pill.natural_width, "the pill is cut");
                check_whole(w, home, line, "the encryption line");
            } else {
                // Cut short on screen, it still tells assistive technology the whole line.
                verify(line.truncated && pill.width >= 80, pill.width + " of " + pill.natural_width);
                compare(harness.accessible_text(line, "name"), bridge.conversation.chat_security_line);
            }
            const code = part(home, "SafetyNumberText");
            compare(code.text, "Safety code " + bridge.conversation.chat_safety_number);
            check_whole(w, home, code, "the safety code");
            // Every control stays in the window.
            for (const item of [Tree.find(home, "PinButton"), Tree.find(home, "MembersButton"), part(home, "CallButton")]) {
                const b = box(w, item);
                verify(item.visible && b.x >= 0 && b.right <= w.width + 0.5, item.objectName + " is outside the window");
            }
        }

        function test_the_name_the_line_and_the_code_stay_whole_data() {
            return [
                {tag: "the window's first size", width: 1180, pill_whole: true},
                {tag: "1010 px wide", width: 1010, pill_whole: true},
                {tag: "the window's minimum", width: 0, pill_whole: true},
                // A 1600 x 1000 screen at scale 2 holds less than the minimum: the pill gives way.
                {tag: "1600x1000 at scale 2", width: 798, pill_whole: false},
            ];
        }
        function test_the_name_the_line_and_the_code_stay_whole(data) {
            harness.restart_two_linked();
            two.open(main_window, root, "ann", friend);
            two.open_direct();
            const a = harness.bridge, b = harness.second_bridge;
            const w = two.first, home = home_of(w);
            const width = data.width > 0 ? data.width : w.minimumWidth;
            w.width = width;
            tryCompare(w, "width", width);
            tryVerify(() => a.conversation.chat_link_ready && b.conversation.chat_link_ready, 60000, "the live channel comes up");
            tryVerify(() => a.conversation.chat_safety_number !== "", 10000);
            tryVerify(() => Tree.find(home, "VerifyKeyButton").active, 10000);
            check_header(w, home, a, data.pill_whole);
            harness.screenshot(w, "header-room-" + width);

            // Each folded action, one click from the menu, does what its button did.
            open_menu(w, home);
            for (const name of ["DisappearTimerButton", "StoreToggleButton", "ClearHistoryButton"]) {
                const item = part(home, name);
                verify(in_menu(item) && item.visible, name + " is in the menu");
                compare(harness.accessible_text(item, "name"), item.label, name + "'s accessible name");
            }
            harness.screenshot(w, "header-room-menu-" + width);
            mouseClick(part(home, "DisappearTimerButton"));
            tryCompare(a.conversation, "chat_disappear_label", "Disappear: 1h", 10000);
            tryVerify(() => !menu_shown(home), 5000, "a choice closes the menu");
            open_menu(w, home);
            mouseClick(part(home, "StoreToggleButton"));
            tryCompare(a.conversation, "chat_error", refused_history, 10000);
            open_menu(w, home);
            mouseClick(part(home, "ClearHistoryButton"));
            tryVerify(() => Tree.find(home, "WipeYesButton").active, 5000, "Clear asks");
            verify(menu_shown(home), "the question stands in the menu");
            mouseClick(part(home, "WipeNoButton"));
            tryVerify(() => Tree.find(home, "ClearHistoryButton").active, 5000);
            tryVerify(() => !menu_shown(home));
            // From the keyboard: "More" is a tab stop, opens on Space and gives its first button the keys.
            const more = Tree.find(home, "HeaderMoreButton");
            compare(harness.accessible_text(more, "name"), "More actions");
            verify(more.activeFocusOnTab);
            two.activate(w);
            tryVerify(() => { more.forceActiveFocus(Qt.TabFocusReason); return more.activeFocus; }, 5000, "More takes the keys");
            harness.key_click(w, Qt.Key_Space);
            tryVerify(() => menu_shown(home));
            compare(w.activeFocusItem, part(home, "DisappearTimerButton"));
            harness.key_click(w, Qt.Key_Space);
            tryCompare(a.conversation, "chat_disappear_label", "Disappear: 24h", 10000);
            tryVerify(() => !menu_shown(home));

            // Verify stands beside the code and works from there; the mark then stays whole too.
            mouseClick(part(home, "VerifyKeyButton"));
            mouseClick(Tree.find(part(home, "CodeComparePanel"), "CodesMatchButton"));
            tryVerify(() => Tree.find(home, "KeyVerifiedMark").active, 10000);
            check_header(w, home, a, data.pill_whole);
            check_whole(w, home, part(home, "KeyVerifiedMark"), "the verified mark");

            // A client must not end under a connected link (README).
            a.user_settings.settings_sign_out();
            tryCompare(a, "app_screen", 0, 10000);
            tryVerify(() => !b.conversation.chat_link_ready, 60000, "the friend's side sees the link closed");
            b.user_settings.settings_sign_out();
            tryCompare(b, "app_screen", 0, 10000);
        }
    }
}
