import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The conversation header in the real window against the real core and the loopback backend: a
// direct conversation (avatar, title, secure pill, call rule, the disappearing timer, the store
// switch the backend refuses), a channel (hash mark and mute), and a group (the clear-history
// flow that empties the conversation on the backend).
Item {
    id: root
    Component { id: main_window; Main {} }


    TestCase {
        id: test
        name: "ConversationHeader"
        when: windowShown
        property TwoClients two: TwoClients { test: test }
        // The loopback backend refuses the per-chat history switch; the line says what was refused.
        readonly property string refused_history:
            "Could not change this chat's history setting: Per-chat history settings are not available"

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
            tryCompare(b, "app_screen", 2);
        }

        function add_users(names) {
            for (const name of names) harness.add_user(name, "secret-pass-1", name + "@example.org", true);
        }

        function home_of(w) {
            const loader = Tree.find(w.contentItem, "HomeView");
            tryVerify(() => loader.item !== null);
            return loader.item;
        }

        // The header slots present now, left to right.
        function shown_slots(home) {
            const names = ["ChatHeaderAvatar", "HeaderHashMark", "SecureChannelPill", "SafetyNumberText",
                           "KeyVerifiedMark", "KeyChangedMark", "VerifyKeyButton", "CallButton",
                           "MuteChannelButton", "DisappearTimerButton", "StoreToggleButton", "EphemeralMark",
                           "ClearingText", "WipePrompt", "WipeYesButton", "WipeNoButton", "ClearHistoryButton",
                           "VoiceJoinButton", "ChatHeaderInfoA", "ChatHeaderInfoB"];
            return names.filter(n => Tree.find(home, n).active);
        }

        function part(home, name) {
            const loader = Tree.find(home, name);
            tryVerify(() => loader.active && loader.item !== null, 10000, name);
            // A new part has its place in the row once the row has laid itself out.
            waitForRendering(loader.item);
            return loader.item;
        }

        function settled(w, home, name) {
            tryCompare(Tree.find(home, "ConversationView").item, "opacity", 1);
            waitForRendering(w.contentItem);
            harness.screenshot(w, name);
        }

        function inside_window(w, item) {
            const p = item.mapToItem(w.contentItem, 0, 0);
            return item.visible && item.width > 0 && p.x >= 0 && p.y >= 0
                && p.x + item.width <= w.width + 0.5 && p.y + item.height <= w.height + 0.5;
        }
        // The title shows whole and first, and each named control is in the window: in the bar, or,
        // once the bar is folded, in the menu that "More" opens (left open for the caller).
        function check_reachable(w, home, names) {
            // The rows place their cells at the next frame.
            waitForRendering(w.contentItem);
            const title = Tree.find(home, "ChatTitle");
            compare(title.width, title.implicitWidth, "the title is cut: " + title.text);
            verify(!title.truncated);
            verify(inside_window(w, title));
            const title_end = title.mapToItem(w.contentItem, title.width, 0).x;
            const hr = Tree.find(home, "HeaderRow");
            for (const name of ["PinButton", "MembersButton"])
                verify(inside_window(w, Tree.find(home, name)), name + " is outside the window");
            const more = Tree.find(home, "HeaderMoreButton");
            if (more.visible) {
                verify(inside_window(w, more));
                if (!Tree.find(home, "HeaderMoreMenu").visible) mouseClick(more);
                tryVerify(() => Tree.find(home, "HeaderMoreMenu").visible);
                waitForRendering(w.contentItem);
            }
            for (const name of names) {
                const item = part(home, name);
                verify(inside_window(w, item), name + " is outside the window");
                if (!more.visible) verify(item.mapToItem(w.contentItem, 0, 0).x >= title_end, name + " stands over the title");
            }
            return more.visible;
        }

        // At the smallest window the buttons fold into "More" so that the peer's name and the
        // secure pill show whole, and every action works from the menu, which Escape closes before
        // anything else.
        function test_a_direct_header_at_the_smallest_window() {
            add_users(["narrow_owner", "ada"]);
            harness.befriend("narrow_owner", "ada");
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "narrow_owner");
            const home = home_of(w);
            w.width = w.minimumWidth;
            w.height = w.minimumHeight;
            b.home.open_direct_message("u-ada");
            tryVerify(() => Tree.find(home, "ConversationView").active, 10000);
            tryCompare(Tree.find(home, "ChatTitle"), "text", "ada", 10000);
            const actions = ["CallButton", "DisappearTimerButton", "StoreToggleButton", "ClearHistoryButton"];
            // The shipped scale: the actions fold, the pill keeps its whole line.
            verify(check_reachable(w, home, actions.concat(["SecureChannelPill"])));
            const pill = part(home, "SecureChannelPill");
            compare(pill.width, pill.natural_width);
            verify(!Tree.find(pill, "KeyStatePillText").truncated);
            mouseClick(Tree.find(home, "HeaderMoreButton"));
            tryVerify(() => !Tree.find(home, "HeaderMoreMenu").visible);
            settled(w, home, "header-direct-narrow");
            compare(harness.accessible_text(Tree.find(pill, "KeyStatePillText"), "name"), b.conversation.chat_security_line);

            UiScale.scale = 1.5;
            tryVerify(() => Tree.find(home, "HeaderMoreButton").visible, 5000, "the buttons fold");
            compare(harness.accessible_text(Tree.find(home, "HeaderMoreButton"), "name"), "More actions");
            verify(check_reachable(w, home, actions));
            waitForRendering(w.contentItem);
            harness.screenshot(w, "header-direct-folded");
            // "Call" stays in the bar, folded or not.
            verify(inside_window(w, part(home, "CallButton")));
            verify(part(home, "CallButton").mapToItem(w.contentItem, 0, 0).y < Tree.find(home, "HeaderRow").height);
            // The menu's buttons act as the bar's did, and a choice closes the menu.
            mouseClick(part(home, "DisappearTimerButton"));
            tryCompare(part(home, "DisappearTimerButton"), "label", "Disappear: 1h");
            tryVerify(() => !Tree.find(home, "HeaderMoreMenu").visible, 5000, "the menu closes after a choice");
            mouseClick(Tree.find(home, "HeaderMoreButton"));
            tryVerify(() => Tree.find(home, "HeaderMoreMenu").visible);
            waitForRendering(w.contentItem);
            mouseClick(part(home, "StoreToggleButton"));
            tryCompare(b.conversation, "chat_error", refused_history, 10000);
            verify(!Tree.find(home, "HeaderMoreMenu").visible);
            // "Clear" asks, and the question stands in the menu, which stays open for the answer.
            mouseClick(Tree.find(home, "HeaderMoreButton"));
            tryVerify(() => Tree.find(home, "HeaderMoreMenu").visible);
            waitForRendering(w.contentItem);
            mouseClick(part(home, "ClearHistoryButton"));
            tryVerify(() => Tree.find(home, "WipeNoButton").active, 5000);
            verify(Tree.find(home, "HeaderMoreMenu").visible);
            waitForRendering(w.contentItem);
            verify(inside_window(w, part(home, "WipeNoButton")));
            mouseClick(part(home, "WipeNoButton"));
            tryVerify(() => Tree.find(home, "ClearHistoryButton").active, 5000);
            tryVerify(() => !Tree.find(home, "HeaderMoreMenu").visible);
            // Escape closes the menu and nothing of the window's: the error line and the toast stay.
            // The sign-in's toast goes by its own clock first, so its expiry is not read as Escape's.
            tryCompare(b, "toast_text", "", 15000);
            mouseClick(Tree.find(home, "HeaderMoreButton"));
            tryVerify(() => Tree.find(home, "HeaderMoreMenu").visible);
            const toast = b.toast_text;
            harness.key_click(w, Qt.Key_Escape);
            tryVerify(() => !Tree.find(home, "HeaderMoreMenu").visible);
            wait(50);
            compare(b.conversation.chat_error, refused_history);
            compare(b.toast_text, toast);
            // A press beside the menu closes it; from the keyboard, its first button takes the keys.
            mouseClick(Tree.find(home, "HeaderMoreButton"));
            tryVerify(() => Tree.find(home, "HeaderMoreMenu").visible);
            mouseClick(ui_list(home), 20, 200);
            tryVerify(() => !Tree.find(home, "HeaderMoreMenu").visible);
            Tree.find(home, "HeaderMoreButton").forceActiveFocus(Qt.TabFocusReason);
            harness.key_click(w, Qt.Key_Space);
            tryVerify(() => Tree.find(home, "HeaderMoreMenu").visible);
            compare(w.activeFocusItem, part(home, "DisappearTimerButton"));
            // Back at the shipped scale in a wider window the buttons stand in the bar again.
            UiScale.scale = 1.0;
            w.width = 1366;
            tryVerify(() => !Tree.find(home, "HeaderMoreButton").visible, 5000);
            verify(!Tree.find(home, "HeaderMoreMenu").visible);
            verify(!check_reachable(w, home, actions));
            compare(pill.width, pill.natural_width);
        }
        function ui_list(home) { return Tree.find(home, "MessageList"); }

        function test_a_direct_conversation_header() {
            add_users(["header_owner", "ada"]);
            harness.befriend("header_owner", "ada");
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "header_owner");
            const home = home_of(w);

            b.home.open_direct_message("u-ada");
            tryVerify(() => Tree.find(home, "ConversationView").active, 10000);
            tryCompare(Tree.find(home, "ChatTitle"), "text", "ada");
            // Ada is offline: no live channel, so no safety number and nothing to verify yet.
            compare(shown_slots(home), ["ChatHeaderAvatar", "SecureChannelPill", "CallButton",
                                        "DisappearTimerButton", "StoreToggleButton", "ClearHistoryButton"]);
            const pill = part(home, "SecureChannelPill");
            verify(pill.warning);
            verify(pill.text.length > 0);
            compare(pill.text, b.conversation.chat_security_line);
            compare(pill.height, 22);
            const call = part(home, "CallButton");
            compare(call.label, "Call");
            verify(call.active);
            settled(w, home, "header-direct");

            // The timer steps through its four labels and is saved for the next start; the button
            // is as wide as each label + 20.
            let widths = {};
            for (const label of ["Disappear: 1h", "Disappear: 24h", "Disappear: 7d", "Disappear: off"]) {
                mouseClick(part(home, "DisappearTimerButton"));
                tryCompare(part(home, "DisappearTimerButton"), "label", label);
                const timer = part(home, "DisappearTimerButton");
                compare(timer.width, Tree.find(timer, "FrameButtonLabel").implicitWidth + 20);
                widths[label] = timer.width;
                if (label === "Disappear: 1h") tryVerify(() => harness.data_file("settings.json").indexOf("3600") >= 0);
            }
            verify(widths["Disappear: 24h"] > widths["Disappear: 1h"]);
            tryVerify(() => harness.data_file("settings.json").indexOf("604800") < 0);

            // The store switch: the backend keeps no per-chat setting, so the switch stays as it was
            // and the refusal is shown.
            const store = part(home, "StoreToggleButton");
            compare(store.label, "Store: ON");
            verify(store.active);
            mouseClick(store);
            tryCompare(b.conversation, "chat_error", refused_history);
            compare(part(home, "StoreToggleButton").label, "Store: ON");
            verify(!Tree.find(home, "EphemeralMark").active);
        }

        // A full disk: the timer's new value is not saved, says so, and the button shows the
        // value the settings file still holds.
        function test_a_timer_that_could_not_be_saved_shows_its_stored_value() {
            harness.restart_with_files({"settings.json.tmp/x": ""});
            add_users(["header_owner", "ada"]);
            harness.befriend("header_owner", "ada");
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "header_owner");
            const home = home_of(w);
            b.home.open_direct_message("u-ada");
            tryVerify(() => Tree.find(home, "ConversationView").active, 10000);
            tryCompare(Tree.find(home, "ChatTitle"), "text", "ada", 10000);
            compare(part(home, "DisappearTimerButton").label, "Disappear: off");
            mouseClick(part(home, "DisappearTimerButton"));
            tryVerify(() => b.toast_text.startsWith("Could not save settings: "), 10000, "the failure is said");
            tryCompare(part(home, "DisappearTimerButton"), "label", "Disappear: off", 10000);
            compare(b.conversation.chat_disappear_label, "Disappear: off");
        }

        function test_verifying_the_peer_of_a_live_direct_conversation() {
            harness.restart_two_linked();
            two.open(main_window, root, "ann", "ben");
            two.open_direct();
            const a = harness.bridge, b = harness.second_bridge;
            const ann = home_of(two.first), ben = home_of(two.second);

            // The live channel comes up: the pill turns violet and both sides show one number.
            tryVerify(() => a.conversation.chat_link_ready && b.conversation.chat_link_ready, 60000, "the live channel comes up");
            const pill = part(ann, "SecureChannelPill");
            tryVerify(() => !pill.warning);
            compare(pill.text, a.conversation.chat_security_line);
            verify(pill.text.startsWith("End-to-end encrypted"), pill.text);
            tryVerify(() => a.conversation.chat_safety_number !== "" && a.conversation.chat_safety_number === b.conversation.chat_safety_number, 10000);
            compare(part(ann, "SafetyNumberText").text, "Safety code " + a.conversation.chat_safety_number);
            compare(shown_slots(ann), ["ChatHeaderAvatar", "SecureChannelPill", "SafetyNumberText", "VerifyKeyButton",
                                       "CallButton", "DisappearTimerButton", "StoreToggleButton", "ClearHistoryButton"]);
            compare(part(ann, "VerifyKeyButton").label, "Verify");
            settled(two.first, ann, "header-direct-live");
            // At the smallest window the name, the number and every control stay in it.
            two.first.width = two.first.minimumWidth;
            check_reachable(two.first, ann, ["SafetyNumberText", "VerifyKeyButton", "CallButton", "DisappearTimerButton",
                                             "StoreToggleButton", "ClearHistoryButton"]);
            verify(!part(ann, "SafetyNumberText").truncated, part(ann, "SafetyNumberText").text);
            settled(two.first, ann, "header-direct-live-narrow");
            if (Tree.find(ann, "HeaderMoreMenu").visible) mouseClick(Tree.find(ann, "HeaderMoreButton"));
            tryVerify(() => !Tree.find(ann, "HeaderMoreMenu").visible);
            two.first.width = 1180;

            // Verifying, once ann answered that ben sees the same code, marks his key on her side only.
            mouseClick(part(ann, "VerifyKeyButton"));
            mouseClick(Tree.find(part(ann, "CodeComparePanel"), "CodesMatchButton"));
            tryVerify(() => Tree.find(ann, "KeyVerifiedMark").active, 10000);
            verify(!Tree.find(ann, "VerifyKeyButton").active);
            compare(a.conversation.chat_key_state, "verified");
            compare(part(ann, "KeyVerifiedMark").text, "✓ Verified");
            compare(shown_slots(ann).slice(0, 4), ["ChatHeaderAvatar", "SecureChannelPill", "SafetyNumberText", "KeyVerifiedMark"]);
            settled(two.first, ann, "header-direct-verified");
            verify(Tree.find(ben, "VerifyKeyButton").active);
            compare(b.conversation.chat_key_state, "");

            // A client must not end under a connected link: ann's sign-out ends hers, ben sees
            // it closed, then he signs out too.
            a.user_settings.settings_sign_out();
            tryCompare(a, "app_screen", 0, 10000);
            tryVerify(() => !b.conversation.chat_link_ready, 60000, "ben's side sees the link closed");
            b.user_settings.settings_sign_out();
            tryCompare(b, "app_screen", 0, 10000);
        }

        function test_a_channel_header_and_its_mute_switch() {
            add_users(["channel_owner"]);
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "channel_owner");
            const home = home_of(w);
            mouseClick(Tree.find(home, "RailAddServerButton"));
            tryCompare(b.home, "add_server_open", true);
            b.home.new_server_name_changed("Night Owls");
            b.home.create_server();
            tryVerify(() => !b.home.add_server_open, 10000);
            tryVerify(() => Tree.find_all(home, "ServerRow").length === 1, 10000);
            mouseClick(Tree.find_all(home, "ServerRow")[0]);
            tryVerify(() => b.home.server_selected, 10000);
            b.home.toggle_create_channel();
            tryCompare(b.home, "create_channel_open", true);
            b.home.dialog_new_channel_name_changed("lobby");
            b.home.dialog_create_channel();
            tryVerify(() => Tree.find_all(home, "ChannelRow").length > 0, 10000);
            // The top row: the list may hold a second, stale row for a channel that arrived while
            // the list was being made.
            const channel = () => Tree.find_all(home, "ChannelRow").sort((p, q) => p.y - q.y)[0];
            waitForRendering(channel());
            mouseClick(channel());
            tryVerify(() => channel().selected, 10000);
            tryVerify(() => Tree.find(home, "ConversationView").active, 10000);
            tryCompare(Tree.find(home, "ChatTitle"), "text", "lobby");
            compare(shown_slots(home), ["HeaderHashMark", "MuteChannelButton"]);
            const hash = part(home, "HeaderHashMark");
            compare(hash.text, "#");
            compare(hash.font.pixelSize, 18);
            // The title follows the mark directly.
            verify(Tree.find(home, "ChatTitle").x > Tree.find(home, "HeaderHashMark").x);

            const mute = part(home, "MuteChannelButton");
            compare(mute.label, "Mute");
            verify(!mute.active);
            compare(String(Tree.find(mute, "FrameButtonFace").color), String(Theme.control));
            mouseClick(mute);
            // Label and look together: a channel list fetched before the click may still arrive
            // and show the backend's value for a moment.
            const switched = (label, on) => () => {
                const button = Tree.find(home, "MuteChannelButton").item;
                return button !== null && button.label === label && button.active === on;
            };
            tryVerify(switched("Unmute", true), 10000, "muted");
            compare(String(Tree.find(part(home, "MuteChannelButton"), "FrameButtonLabel").color), String(Theme.text_on_accent));
            settled(w, home, "header-channel");
            mouseClick(part(home, "MuteChannelButton"));
            tryVerify(switched("Mute", false), 10000, "unmuted");
        }

        function test_a_group_header_and_clearing_its_history() {
            add_users(["group_owner", "ada", "bo"]);
            const group = harness.add_group("Crew", ["group_owner", "ada", "bo"]);
            harness.add_message(group, "ada", "first");
            harness.add_message(group, "bo", "second");
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "group_owner");
            const home = home_of(w);
            b.home.open_conversation(group);
            tryVerify(() => Tree.find(home, "ConversationView").active, 10000);
            tryCompare(Tree.find(home, "ChatTitle"), "text", "Crew");
            // Today's separator and the two messages.
            tryVerify(() => b.conversation.messages.rowCount() === 3, 10000);
            // A group is no channel: neither the hash mark nor an avatar, the title leads the row.
            compare(shown_slots(home), ["DisappearTimerButton", "StoreToggleButton",
                                        "ClearHistoryButton", "VoiceJoinButton"]);
            compare(Tree.find(home, "ChatTitle").x, 16);
            compare(part(home, "VoiceJoinButton").label, "Join voice");
            verify(part(home, "VoiceJoinButton").active);
            settled(w, home, "header-group");

            // "Clear" asks; "No" takes it back without a request.
            mouseClick(part(home, "ClearHistoryButton"));
            tryVerify(() => Tree.find(home, "WipePrompt").active);
            compare(shown_slots(home), ["DisappearTimerButton", "StoreToggleButton",
                                        "WipePrompt", "WipeYesButton", "WipeNoButton", "VoiceJoinButton"]);
            compare(part(home, "WipePrompt").text, "Wipe?");
            settled(w, home, "header-group-wipe-prompt");
            mouseClick(part(home, "WipeNoButton"));
            tryVerify(() => Tree.find(home, "ClearHistoryButton").active);
            verify(!Tree.find(home, "WipePrompt").active);

            // "Yes" wipes: "Clearing…" alone while the backend has not answered...
            harness.stall("DELETE", "/conversations/{}/messages");
            mouseClick(part(home, "ClearHistoryButton"));
            mouseClick(part(home, "WipeYesButton"));
            tryVerify(() => Tree.find(home, "ClearingText").active);
            compare(part(home, "ClearingText").text, "Clearing…");
            compare(shown_slots(home), ["DisappearTimerButton", "StoreToggleButton",
                                        "ClearingText", "VoiceJoinButton"]);
            compare(harness.stored_messages(group), 2);
        }

        function test_a_wipe_empties_the_conversation_and_a_failed_one_gives_clear_back() {
            add_users(["wipe_owner", "ada"]);
            const group = harness.add_group("Pair", ["wipe_owner", "ada"]);
            harness.add_message(group, "ada", "hello");
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "wipe_owner");
            const home = home_of(w);
            b.home.open_conversation(group);
            tryVerify(() => b.conversation.messages.rowCount() === 2, 10000);  // the separator and the message

            // A refused wipe: "Clear" comes back and the message stays.
            harness.answer("DELETE", "/conversations/{}/messages", 500, "{\"error\":\"busy\"}");
            mouseClick(part(home, "ClearHistoryButton"));
            mouseClick(part(home, "WipeYesButton"));
            tryVerify(() => harness.requests_to("DELETE", "/conversations/" + group + "/messages") === 1, 10000);
            tryVerify(() => Tree.find(home, "ClearHistoryButton").active, 10000);
            compare(harness.stored_messages(group), 1);

            harness.clear_answers();
            mouseClick(part(home, "ClearHistoryButton"));
            mouseClick(part(home, "WipeYesButton"));
            tryVerify(() => harness.stored_messages(group) === 0, 10000);
            // One message went: the toast says so in the singular, after the sign-in's and the local
            // caches' toasts.
            tryCompare(b, "toast_text", "Chat cleared \u00b7 1 message removed from server", 20000);
            tryVerify(() => Tree.find(w.contentItem, "ToastText") !== null, 10000, "the toast shows");
            compare(Tree.find(w.contentItem, "ToastText").text, b.toast_text);
            tryVerify(() => b.conversation.messages.rowCount() === 0, 10000);
            tryVerify(() => Tree.find(home, "ClearHistoryButton").active, 10000);
            compare(harness.requests_to("DELETE", "/conversations/" + group + "/messages"), 2);
        }
    }
}
