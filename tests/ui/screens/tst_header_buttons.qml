import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The header's call and voice buttons in a window 1010 wide, on the real clients and the
// loopback backend: "Call" stands in the bar of a verified direct conversation and rings the
// friend, a choice in the "More" menu closes it, and "Leave voice" stays where it is while the
// room's lines change under it.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "HeaderButtons"
        when: windowShown
        property TwoClients two: TwoClients { test: test }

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
        function present(home, name) {
            const loader = Tree.find(home, name);
            return loader !== null && loader.active;
        }
        // Whether `item` is drawn inside the window and inside the header's bar, not in a menu.
        function in_bar(w, home, item) {
            const p = item.mapToItem(w.contentItem, 0, 0);
            const bar = Tree.find(home, "HeaderRow");
            const b = bar.mapToItem(w.contentItem, 0, 0);
            let in_menu = false;
            for (let q = item; q; q = q.parent) if (q.objectName === "HeaderMoreMenuPanel") in_menu = true;
            return item.visible && !in_menu && p.x >= b.x && p.x + item.width <= b.x + bar.width + 0.5
                && p.y >= b.y && p.y + item.height <= b.y + bar.height;
        }
        function x_in_window(w, item) { return item.mapToItem(w.contentItem, 0, 0).x; }

        function test_call_stays_in_the_bar_of_a_verified_direct_chat_and_rings() {
            harness.restart_two_linked();
            two.open(main_window, root, "ann", "ben");
            two.open_direct();
            const a = harness.bridge, b = harness.second_bridge;
            const ann = home_of(two.first), ben = home_of(two.second);
            tryVerify(() => a.conversation.chat_link_ready && b.conversation.chat_link_ready, 60000, "the live channel comes up");
            tryVerify(() => present(ann, "VerifyKeyButton"), 10000);
            mouseClick(part(ann, "VerifyKeyButton"));
            mouseClick(Tree.find(part(ann, "CodeComparePanel"), "CodesMatchButton"));
            tryVerify(() => present(ann, "KeyVerifiedMark"), 10000);
            two.first.width = 1010;
            tryCompare(two.first, "width", 1010);
            waitForRendering(two.first.contentItem);
            harness.screenshot(two.first, "header-buttons-verified-1010");

            // The pill, the number and the mark fill the row: the other actions fold, "Call" does not.
            verify(Tree.find(ann, "HeaderMoreButton").visible, "the row is crowded enough to fold");
            const call = part(ann, "CallButton");
            verify(in_bar(two.first, ann, call), "Call stands in the bar");
            verify(!Tree.find(ann, "HeaderMoreMenu").visible);

            // A choice in the menu closes it.
            mouseClick(Tree.find(ann, "HeaderMoreButton"));
            tryVerify(() => Tree.find(ann, "HeaderMoreMenu").visible);
            waitForRendering(two.first.contentItem);
            mouseClick(part(ann, "DisappearTimerButton"));
            tryCompare(a.conversation, "chat_disappear_label", "Disappear: 1h", 10000);
            tryVerify(() => !Tree.find(ann, "HeaderMoreMenu").visible, 5000, "the menu closes after a choice");

            // "Call" rings Ben, and Ann's card offers to cancel.
            mouseClick(part(ann, "CallButton"));
            tryVerify(() => Tree.part(two.second.contentItem, "AcceptCallButton") !== null, 20000, "Ben's window rings");
            tryVerify(() => Tree.part(two.first.contentItem, "CancelCallButton") !== null, 10000);
            verify(!Tree.find(ann, "HeaderMoreMenu").visible);
            mouseClick(Tree.part(two.first.contentItem, "CancelCallButton"));
            tryVerify(() => !a.call.call_present && !b.call.call_present, 20000, "the call ends on both sides");

            // A client must not end under a connected link (README).
            a.user_settings.settings_sign_out();
            tryCompare(a, "app_screen", 0, 10000);
            tryVerify(() => !b.conversation.chat_link_ready, 60000, "ben's side sees the link closed");
            b.user_settings.settings_sign_out();
            tryCompare(b, "app_screen", 0, 10000);
        }

        // The voice button's place is the window's right end less the pin and members buttons:
        // neither the room's line nor its names move it, even once they no longer fit.
        function test_leave_voice_stays_put_while_the_rooms_lines_change() {
            harness.restart();
            const names = ["owl", "annabelle", "bartholomew", "cordelia", "demetrius", "evangeline"];
            for (const name of names) harness.add_user(name, "secret-pass-1", name + "@example.org", true);
            const w = createTemporaryObject(main_window, root, {bridge: harness.bridge, width: 1010});
            tryCompare(harness.bridge, "connection_status", "Connected to server");
            const b = harness.bridge;
            two.sign_in(b, "owl");
            const home = home_of(w);
            mouseClick(Tree.find(home, "RailAddServerButton"));
            tryCompare(b.home, "add_server_open", true);
            b.home.new_server_name_changed("Night Owls");
            b.home.create_server();
            tryVerify(() => !b.home.add_server_open, 10000);
            tryVerify(() => Tree.find_all(home, "ServerRow").length === 1, 10000);
            mouseClick(Tree.find_all(home, "ServerRow")[0]);
            tryVerify(() => b.home.server_selected, 10000);
            const server = harness.row_values(b.home.servers, "id")[0];
            for (const name of names.slice(1)) harness.add_member(server, name);
            b.home.toggle_create_channel();
            tryCompare(b.home, "create_channel_open", true);
            b.home.set_channel_type(true);
            b.home.dialog_new_channel_name_changed("Lounge");
            b.home.dialog_create_channel();
            tryVerify(() => harness.row_values(b.home.voice_channels, "label").indexOf("Lounge") >= 0, 10000);
            const lounge = harness.row_values(b.home.voice_channels, "id")[0];
            const row = () => Tree.find_all(Tree.find(home, "VoiceChannelRows"), "ChannelRow").find(r => r.channel_id === lounge);
            tryVerify(() => Tree.find(home, "VoiceChannelRows") !== null && row() !== undefined, 10000);
            waitForRendering(row());
            mouseClick(row());
            tryVerify(() => Tree.find(home, "VoiceJoinButton") !== null && b.conversation.chat_title === "Lounge", 10000);
            tryCompare(part(home, "VoiceJoinButton"), "label", "Leave voice", 10000);
            tryCompare(part(home, "ChatHeaderInfoB"), "text", "· owl", 10000);
            waitForRendering(w.contentItem);

            const button = part(home, "VoiceJoinButton");
            const pin = Tree.find(home, "PinButton");
            const place = x_in_window(w, button);
            // Right of it only the pin and the members buttons, 10 apart, 12 from the right end.
            compare(place + button.width + 10, x_in_window(w, pin));
            const seen = [];
            const check = (what) => {
                waitForRendering(w.contentItem);
                verify(in_bar(w, home, button), "Leave voice stands in the bar with " + what);
                compare(x_in_window(w, button), place, "Leave voice stays put with " + what);
                seen.push(b.conversation.voice_status + " " + b.conversation.voice_participant_names);
            };
            check("the first line");
            for (const name of names.slice(1)) {
                const before = b.conversation.voice_participant_names;
                harness.backend_call(name, "voice:join", {conversationId: lounge});
                tryVerify(() => b.conversation.voice_participant_names !== before, 10000, name + " joins");
                check(b.conversation.voice_participant_names);
            }
            // The last lines no longer fit the bar: the notes fold into "More", the button stays.
            verify(Tree.find(home, "HeaderMoreButton").visible, "a full room's names fold: " + seen.join(" | "));
            harness.screenshot(w, "header-buttons-voice-1010");

            // The button does what it reads from where it stood.
            mouseClick(button);
            tryCompare(part(home, "VoiceJoinButton"), "label", "Join voice", 10000);
            tryVerify(() => harness.requests_to("POST", "/conversations/" + lounge + "/voice/leave") === 1, 10000);
        }
    }
}
