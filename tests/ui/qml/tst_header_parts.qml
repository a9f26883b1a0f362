import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The conversation header's parts and the voice volume panel inside the real chat area, fed
// plain values: which parts exist for which inputs, what they read, what their clicks ask for.
// The header against the backend is tested with the whole window (tests/ui/screens).
Item {
    id: root
    width: 1200
    height: 700

    Component { id: chat_c; ChatArea { width: 1200; height: 600 } }
    AreaFixture { id: fixture; test: header_test; chat_component: chat_c; defaults: ({chat_visible: true}) }
    Component { id: button_c; FrameButton {} }
    Component { id: list_c; ListModel {} }
    Component { id: spy_c; SignalSpy {} }

    readonly property var all_slots: [
        "ChatHeaderAvatar", "HeaderHashMark", "SecureChannelPill", "SafetyNumberText", "KeyVerifiedMark",
        "KeyChangedMark", "VerifyKeyButton", "CallButton", "MuteChannelButton", "DisappearTimerButton",
        "StoreToggleButton", "EphemeralMark", "ClearingText", "WipePrompt", "WipeYesButton", "WipeNoButton",
        "ClearHistoryButton", "VoiceJoinButton", "ChatHeaderInfoA", "ChatHeaderInfoB"]


    TestCase {
        id: header_test
        name: "HeaderParts"
        when: windowShown

        function cleanup() { UiScale.scale = 1.0; }

        function chat_with(props) {
            const chat = fixture.chat_with(props);
            tryVerify(() => Tree.find(chat, "ConversationView").item !== null);
            return chat;
        }
        function shown(chat, names) { return (names || root.all_slots).filter(n => Tree.find(chat, n).active); }
        function item(chat, name) {
            const loader = Tree.find(chat, name);
            verify(loader.active, name);
            return loader.item;
        }
        //! Counts a signal of `target`, or, for a chat area, the calls of one of its areas' callbacks.
        function spy(target, signal_name) {
            if (target.conversation !== undefined) return fixture.calls(target, signal_name);
            return createTemporaryObject(spy_c, root, {target: target, signalName: signal_name});
        }
        function model_of(rows) {
            const m = list_c.createObject(root);
            for (const r of rows) m.append(r);
            return m;
        }

        function test_key_verification_items_data() {
            const number = "🐱 🐶 🦊 🐼 🐸";
            const pill = "SecureChannelPill", sas = "SafetyNumberText", ok = "KeyVerifiedMark",
                  changed = "KeyChangedMark", verify = "VerifyKeyButton";
            return [
                {tag: "no safety number yet", direct: true, number: "", key: "verified", items: [pill], label: ""},
                {tag: "never verified", direct: true, number: number, key: "", items: [pill, sas, verify], label: "Verify"},
                {tag: "verified", direct: true, number: number, key: "verified", items: [pill, sas, ok], label: ""},
                {tag: "changed", direct: true, number: number, key: "changed", items: [pill, sas, changed, verify], label: "Re-verify"},
                // A changed key is refused a link: the mark and the way to compare show without a code.
                {tag: "changed, no link", direct: true, number: "", key: "changed", items: [pill, changed, verify], label: "Re-verify"},
                {tag: "another key text", direct: true, number: number, key: "Verified", items: [pill, sas, verify], label: "Verify"},
                {tag: "not direct", direct: false, number: number, key: "changed", items: [], label: ""},
            ];
        }
        function test_key_verification_items(data) {
            const chat = chat_with({chat_is_direct: data.direct, chat_safety_number: data.number,
                                    chat_key_state: data.key, chat_security_line: "Connecting secure channel…"});
            const names = ["SecureChannelPill", "SafetyNumberText", "KeyVerifiedMark", "KeyChangedMark", "VerifyKeyButton"];
            compare(shown(chat, names), data.items);
            if (data.items.indexOf("SafetyNumberText") >= 0) {
                compare(item(chat, "SafetyNumberText").text, "Safety code " + data.number);
                compare(item(chat, "SafetyNumberText").font.pixelSize, 11);
            }
            if (data.items.indexOf("KeyVerifiedMark") >= 0) {
                compare(item(chat, "KeyVerifiedMark").text, "✓ Verified");
                compare(String(item(chat, "KeyVerifiedMark").color), String(Theme.success));
            }
            if (data.items.indexOf("KeyChangedMark") >= 0) {
                compare(item(chat, "KeyChangedMark").text, "⚠ Key changed — re-verify");
                verify(item(chat, "KeyChangedMark").warning);
                compare(item(chat, "KeyChangedMark").height, 22);
            }
            if (data.label !== "") {
                const button = item(chat, "VerifyKeyButton");
                compare(button.label, data.label);
                verify(!button.active);
                const clicks = spy(chat, "mark_peer_key_verified");
                mouseClick(button);
                compare(clicks.count, 1);
            }
        }

        function test_the_secure_pill_follows_the_channel_in_place() {
            const chat = chat_with({chat_is_direct: true, chat_security_line: "Connecting secure channel…"});
            const pill = item(chat, "SecureChannelPill");
            verify(pill.warning);
            compare(pill.text, "Connecting secure channel…");
            const narrow = pill.width;
            chat.conversation.chat_link_ready = true;
            chat.conversation.chat_security_line = "E2EE · tessaloy · 3fa9c2 · relay";
            compare(item(chat, "SecureChannelPill"), pill);
            verify(!pill.warning);
            compare(pill.text, "E2EE · tessaloy · 3fa9c2 · relay");
            verify(pill.width > narrow);
            compare(pill.height, 22);
            chat.conversation.chat_is_direct = false;
            verify(!Tree.find(chat, "SecureChannelPill").active);
        }

        function test_header_items_by_kind_of_view_data() {
            return [
                {tag: "direct conversation", props: {chat_is_direct: true, chat_can_call: true},
                 items: ["ChatHeaderAvatar", "SecureChannelPill", "CallButton", "DisappearTimerButton",
                         "StoreToggleButton", "ClearHistoryButton"]},
                {tag: "direct conversation during a call", props: {chat_is_direct: true, chat_can_call: false},
                 items: ["ChatHeaderAvatar", "SecureChannelPill", "DisappearTimerButton", "StoreToggleButton",
                         "ClearHistoryButton"]},
                // The hash mark is a server channel's alone.
                {tag: "direct conversation with someone not a friend", props: {chat_is_direct: true, chat_can_call: true, chat_peer_not_friend: true},
                 items: ["SecureChannelPill", "CallButton", "DisappearTimerButton",
                         "StoreToggleButton", "ClearHistoryButton"]},
                {tag: "group conversation", props: {chat_peer_not_friend: true, chat_is_voice_or_group: true},
                 items: ["DisappearTimerButton", "StoreToggleButton", "ClearHistoryButton",
                         "VoiceJoinButton"]},
                {tag: "conversation without stored history", props: {chat_peer_not_friend: true, chat_store_allowed: false},
                 items: ["DisappearTimerButton", "StoreToggleButton", "EphemeralMark",
                         "ClearHistoryButton"]},
                {tag: "text channel", props: {chat_peer_not_friend: true, chat_is_channel: true, chat_store_allowed: false,
                                             chat_wipe_prompt: true, chat_clearing: true},
                 items: ["HeaderHashMark", "MuteChannelButton"]},
                {tag: "voice channel", props: {chat_peer_not_friend: true, chat_is_channel: true, chat_is_voice_or_group: true},
                 items: ["HeaderHashMark", "MuteChannelButton", "VoiceJoinButton"]},
            ];
        }
        function test_header_items_by_kind_of_view(data) {
            compare(shown(chat_with(data.props)), data.items);
        }

        function test_clear_history_steps_data() {
            return [
                {tag: "idle", confirm: false, clearing: false, items: ["ClearHistoryButton"]},
                {tag: "asking", confirm: true, clearing: false, items: ["WipePrompt", "WipeYesButton", "WipeNoButton"]},
                {tag: "clearing", confirm: false, clearing: true, items: ["ClearingText"]},
                {tag: "clearing wins over asking", confirm: true, clearing: true, items: ["ClearingText"]},
            ];
        }
        function test_clear_history_steps(data) {
            const chat = chat_with({chat_peer_not_friend: true, chat_wipe_prompt: data.confirm, chat_clearing: data.clearing});
            const names = ["ClearingText", "WipePrompt", "WipeYesButton", "WipeNoButton", "ClearHistoryButton"];
            compare(shown(chat, names), data.items);
        }

        function test_clear_history_clicks_and_looks() {
            const chat = chat_with({chat_peer_not_friend: true});
            const flips = spy(chat, "toggle_clear_chat_confirm");
            const wipes = spy(chat, "clear_chat");
            mouseClick(item(chat, "ClearHistoryButton"));
            compare(flips.count, 1);
            // The header keeps no flag: it waits for the state to open the prompt.
            verify(Tree.find(chat, "ClearHistoryButton").active);
            chat.conversation.chat_wipe_prompt = true;
            // The row places the new items when it lays itself out.
            waitForRendering(chat);
            compare(item(chat, "WipePrompt").text, "Wipe?");
            compare(String(item(chat, "WipePrompt").color), String(Theme.warning));
            mouseClick(item(chat, "WipeNoButton"));
            compare(flips.count, 2);
            mouseClick(item(chat, "WipeYesButton"));
            compare(wipes.count, 1);
            chat.conversation.chat_wipe_prompt = false;
            chat.conversation.chat_clearing = true;
            compare(item(chat, "ClearingText").text, "Clearing…");
            UiScale.scale = 2;
            compare(item(chat, "ClearingText").font.pixelSize, 24);
            chat.conversation.chat_clearing = false;
            chat.conversation.chat_wipe_prompt = true;
            compare(item(chat, "WipePrompt").font.pixelSize, 11);
        }

        function test_action_buttons_send_their_callbacks_data() {
            return [
                {tag: "call", props: {chat_is_direct: true, chat_can_call: true}, slot: "CallButton", signal_name: "start_call"},
                {tag: "mute", props: {chat_is_channel: true}, slot: "MuteChannelButton", signal_name: "toggle_channel_mute"},
                {tag: "timer", props: {}, slot: "DisappearTimerButton", signal_name: "step_disappearing_time"},
                {tag: "store", props: {}, slot: "StoreToggleButton", signal_name: "toggle_conversation_store"},
            ];
        }
        function test_action_buttons_send_their_callbacks(data) {
            const chat = chat_with(data.props);
            const clicks = spy(chat, data.signal_name);
            mouseClick(item(chat, data.slot));
            compare(clicks.count, 1);
        }

        function test_switching_buttons_follow_their_flags() {
            const chat = chat_with({chat_is_channel: true});
            const mute = item(chat, "MuteChannelButton");
            compare(mute.label, "Mute");
            verify(!mute.active);
            const narrow = mute.width;
            chat.conversation.chat_channel_muted = true;
            compare(item(chat, "MuteChannelButton"), mute);
            compare(mute.label, "Unmute");
            verify(mute.active);
            compare(mute.width, Tree.find(mute, "FrameButtonLabel").implicitWidth + 20);
            verify(mute.width > narrow);
            compare(String(Tree.find(mute, "FrameButtonLabel").color), String(Theme.text_on_accent));

            chat.conversation.chat_is_channel = false;
            chat.conversation.chat_store_on = false;
            const store = item(chat, "StoreToggleButton");
            compare(store.label, "Store: OFF");
            verify(!store.active);
            chat.conversation.chat_store_on = true;
            compare(store.label, "Store: ON");
            verify(store.active);
            chat.conversation.chat_disappear_label = "Disappear: 24h";
            compare(item(chat, "DisappearTimerButton").label, "Disappear: 24h");
        }

        function test_the_ephemeral_mark_and_the_hash_mark_sizes() {
            const chat = chat_with({chat_peer_not_friend: true, chat_store_allowed: false});
            const mark = item(chat, "EphemeralMark");
            compare(mark.text, "ephemeral");
            compare(String(mark.color), String(Theme.warning));
            compare(mark.font.pixelSize, 10);
            compare(mark.height, 30);
            const channel = chat_with({chat_peer_not_friend: true, chat_is_channel: true});
            compare(item(channel, "HeaderHashMark").text, "#");
            UiScale.scale = 2;
            compare(mark.font.pixelSize, 20);
            // The hash mark keeps its size at any scale; the title next to it grows.
            compare(item(channel, "HeaderHashMark").font.pixelSize, 18);
            compare(Tree.find(channel, "ChatTitle").font.pixelSize, 36);
            chat.conversation.chat_store_allowed = true;
            verify(!Tree.find(chat, "EphemeralMark").active);
        }

        function test_the_voice_button_does_what_it_reads() {
            const chat = chat_with({chat_is_voice_or_group: true, chat_peer_not_friend: true});
            const joins = spy(chat, "join_voice");
            const leaves = spy(chat, "leave_voice");
            const button = item(chat, "VoiceJoinButton");
            compare(button.label, "Join voice");
            verify(button.active);
            mouseClick(button);
            compare(joins.count, 1);
            compare(leaves.count, 0);
            chat.conversation.chat_voice_joined = true;
            compare(item(chat, "VoiceJoinButton"), button);
            compare(button.label, "Leave voice");
            mouseClick(button);
            compare(joins.count, 1);
            compare(leaves.count, 1);
        }

        function test_voice_notes_data() {
            return [
                {tag: "not joined, no status", joined: false, status: "", names: "ann, bo", items: []},
                {tag: "not joined, a status", joined: false, status: "Connecting voice…", names: "ann, bo", items: ["ChatHeaderInfoA"]},
                {tag: "joined with others", joined: true, status: "", names: "ann, bo", items: ["ChatHeaderInfoB"]},
                {tag: "joined, a status and others", joined: true, status: "Voice connected", names: "ann", items: ["ChatHeaderInfoA", "ChatHeaderInfoB"]},
                {tag: "joined alone", joined: true, status: "", names: "", items: []},
            ];
        }
        function test_voice_notes(data) {
            const chat = chat_with({chat_is_voice_or_group: true, chat_peer_not_friend: true, chat_voice_joined: data.joined,
                                    voice_status: data.status, voice_participant_names: data.names});
            compare(shown(chat, ["ChatHeaderInfoA", "ChatHeaderInfoB"]), data.items);
            if (data.items.indexOf("ChatHeaderInfoA") >= 0) compare(item(chat, "ChatHeaderInfoA").text, data.status);
            if (data.items.indexOf("ChatHeaderInfoB") >= 0) {
                compare(item(chat, "ChatHeaderInfoB").text, "· " + data.names);
                // The status comes first.
                if (data.items.length === 2) verify(Tree.find(chat, "ChatHeaderInfoB").x > Tree.find(chat, "ChatHeaderInfoA").x);
            }
            // A view without a voice room shows neither, whatever the texts hold.
            chat.conversation.chat_is_voice_or_group = false;
            compare(shown(chat, ["ChatHeaderInfoA", "ChatHeaderInfoB"]), []);
        }

        // The header row's cells at their own widths, 10 apart; the spacer gives way first. A
        // direct conversation's row too short for all of it folds its actions into "More", then
        // moves the key marks to a second line under the title, which stays whole while the
        // first line holds it; the buttons still end at the right end.
        function test_header_row_cells_data() {
            const crowded = {chat_is_direct: true, chat_can_call: true, chat_store_allowed: false,
                             chat_safety_number: "🐱 🐶 🦊 🐼 🐸 🐱 🐶 🦊", chat_key_state: "changed",
                             chat_security_line: "Connecting secure channel…", chat_disappear_label: "Disappear: off"};
            const direct = {chat_is_direct: true, chat_can_call: true};
            return [
                {tag: "roomy", width: 1200, title: "ada", props: direct, whole: true, fold: false, two_lines: false},
                {tag: "crowded direct conversation", width: 640, title: "Ada Lovelace of the Analytical Engine",
                 props: crowded, whole: true, fold: true, two_lines: true},
                {tag: "long title", width: 900, title: "The long-running committee on naming things ".repeat(6),
                 props: direct, whole: false, fold: true, two_lines: true},
                {tag: "empty title", width: 1200, title: "", props: {chat_is_direct: true}, whole: true, fold: false, two_lines: false},
                {tag: "channel", width: 1200, title: "lobby", props: {chat_peer_not_friend: true, chat_is_channel: true},
                 whole: true, fold: false, two_lines: false},
                {tag: "group", width: 1200, title: "Crew", props: {chat_peer_not_friend: true, chat_is_voice_or_group: true},
                 whole: true, fold: false, two_lines: false},
            ];
        }
        function test_header_row_cells(data) {
            const props = Object.assign({width: data.width, chat_title: data.title}, data.props);
            const chat = chat_with(props);
            waitForRendering(chat);
            const x_of = (part) => part.mapToItem(chat, 0, 0).x;
            const y_of = (part) => part.mapToItem(chat, 0, 0).y;
            const title = Tree.find(chat, "ChatTitle");
            const whole = title.width === title.implicitWidth;
            compare(whole, data.whole);
            compare(title.truncated, !whole && title.width > 0);
            if (data.title !== "") verify(title.width > 0);
            // The avatar or "#" first at 16, the title 10 after it, whatever the title holds; a
            // group has neither, and its title is first.
            const lead_name = data.props.chat_is_channel ? "HeaderHashMark"
                            : data.props.chat_peer_not_friend ? "" : "ChatHeaderAvatar";
            if (lead_name === "") {
                compare(x_of(title), 16);
            } else {
                const lead = item(chat, lead_name);
                compare(x_of(lead), 16);
                compare(x_of(title), 16 + lead.width + 10);
            }
            // The marks follow the title on its line, or start under it on the second.
            const header = Tree.find(chat, "HeaderRow");
            compare(header.height, data.two_lines ? 82 : 48);
            let left_end = data.two_lines ? x_of(title) - 10 : x_of(title) + title.width;
            for (const name of ["SecureChannelPill", "SafetyNumberText", "KeyVerifiedMark", "KeyChangedMark", "VerifyKeyButton"]) {
                if (!Tree.find(chat, name).active) continue;
                const cell = item(chat, name);
                compare(x_of(cell), left_end + 10, name);
                compare(y_of(cell), data.two_lines ? 43 : 9, name);
                verify(x_of(cell) + cell.width <= data.width - 12 + 0.5, name + " runs past the right end");
                left_end = x_of(cell) + cell.width;
            }
            if (data.two_lines) left_end = x_of(title) + title.width;
            const first_right = shown(chat, ["CallButton", "MuteChannelButton", "DisappearTimerButton", "VoiceJoinButton"])[0];
            const first_folding = shown(chat, ["MuteChannelButton", "DisappearTimerButton"])[0];
            const members = Tree.find(chat, "MembersButton");
            // The call and voice buttons never fold: the last before the pin, on the first line.
            const pin = Tree.find(chat, "PinButton");
            for (const name of shown(chat, ["CallButton", "VoiceJoinButton"])) {
                verify(item(chat, name).visible, name);
                compare(x_of(item(chat, name)) + item(chat, name).width + 10, x_of(pin), name);
                compare(y_of(item(chat, name)), 9, name);
            }
            compare(x_of(members) + members.width, data.width - 12);
            const more = Tree.find(chat, "HeaderMoreButton");
            compare(more.visible, data.fold);
            if (data.fold) {
                verify(!item(chat, first_folding).visible);
                verify(x_of(more) >= left_end + 20);
            } else {
                verify(x_of(item(chat, first_right)) >= left_end + 20);
            }
        }

        // The empty state's three lines stack 6 apart, each as wide as the widest, and the stack
        // sits in the middle of the message area, at any scale.
        function test_the_empty_state_stacks_its_lines_data() {
            return [{tag: "scale 1", scale: 1}, {tag: "scale 2", scale: 2}];
        }
        function test_the_empty_state_stacks_its_lines(data) {
            UiScale.scale = data.scale;
            const chat = chat_with({width: 700});
            const stack = item(chat, "NoMessagesText");
            const lines = ["NoMessagesEmoji", "NoMessagesTitle", "NoMessagesHint"].map(n => Tree.find(stack, n));
            waitForRendering(stack);
            const widest = Math.max(...lines.map(l => l.implicitWidth));
            verify(widest > 0);
            compare(stack.width, widest);
            for (const l of lines) compare(l.width, widest);
            compare(lines[0].y, 0);
            compare(lines[1].y, lines[0].height + 6);
            compare(lines[2].y, lines[1].y + lines[1].height + 6);
            verify(lines[2].height > 0);
            compare(stack.height, lines[2].y + lines[2].height);
            const area = Tree.find(chat, "MessageListArea");
            const box = stack.mapToItem(area, 0, 0);
            compare(stack.mapToItem(chat, 0, 0).x, (700 - widest) / 2);
            compare(box.y, (area.height - stack.height) / 2);
            compare(lines[1].font.pixelSize, 14 * data.scale);
            compare(lines[2].font.pixelSize, 12 * data.scale);
            compare(lines[0].font.pixelSize, 26);
        }

        function test_header_button_looks() {
            const b = createTemporaryObject(button_c, root, {label: "Clear", x: 20, y: 20});
            const f = Tree.find(b, "FrameButtonFace");
            compare(b.height, 30);
            compare(b.width, Tree.find(b, "FrameButtonLabel").implicitWidth + 20);
            compare(String(f.color), String(Theme.control));
            compare(String(f.border.color), String(Theme.border));
            mouseMove(b, 5, 5);
            tryCompare(f, "color", Theme.hover);
            tryCompare(f.border, "color", Theme.border_strong);
            mousePress(b, 5, 5);
            tryCompare(f, "color", Theme.control_pressed);
            mouseRelease(b, 5, 5);
            b.active = true;
            tryCompare(f, "color", Theme.button_accent_hover);
            compare(String(f.border.color), String(Theme.accent));
            mousePress(b, 5, 5);
            tryCompare(f, "color", Theme.button_accent_pressed);
            mouseRelease(b, 5, 5);
            mouseMove(root, 600, 600);
            tryCompare(f, "color", Theme.button_accent);
            compare(String(f.border.color), String(Theme.accent));
            compare(f.radius, 4);
            UiScale.scale = 2;
            compare(Tree.find(b, "FrameButtonLabel").font.pixelSize, 24);
            compare(f.radius, 8);
            compare(b.height, 30);
            compare(b.width, Tree.find(b, "FrameButtonLabel").implicitWidth + 20);
        }

        function test_volume_panel_exists_while_in_the_room_with_others() {
            const peers = model_of([]);
            const chat = chat_with({chat_is_voice_or_group: true, chat_peer_not_friend: true, voice_participants: peers});
            verify(!Tree.find(chat, "VoiceVolumePanel").active);
            chat.conversation.chat_voice_joined = true;
            verify(!Tree.find(chat, "VoiceVolumePanel").active);
            peers.append({name: "ann", id: "u-ann", volume: 1.0});
            tryVerify(() => Tree.find(chat, "VoiceVolumePanel").active);
            // The first other member makes one row, not two.
            tryVerify(() => Tree.find_all(chat, "VoiceVolumeRow").length === 1);
            waitForRendering(chat);
            compare(Tree.find_all(chat, "VoiceVolumeRow").length, 1);
            compare(Tree.find(chat, "VoiceVolumeCaption").text, "VOICE VOLUME");
            peers.append({name: "bo", id: "u-bo", volume: 0.5});
            tryVerify(() => Tree.find_all(chat, "VoiceVolumeRow").length === 2);
            chat.conversation.chat_voice_joined = false;
            verify(!Tree.find(chat, "VoiceVolumePanel").active);
        }

        function test_volume_percentages_data() {
            return [
                {tag: "silent", volume: 0, text: "0%"},
                {tag: "an eighth rounds up", volume: 0.125, text: "13%"},
                {tag: "half", volume: 0.5, text: "50%"},
                {tag: "as recorded", volume: 1, text: "100%"},
                {tag: "the loudest", volume: 5, text: "500%"},
            ];
        }
        function test_volume_percentages(data) {
            const peers = model_of([{name: "ann", id: "u-ann", volume: data.volume}]);
            const chat = chat_with({chat_is_voice_or_group: true, chat_voice_joined: true, voice_participants: peers});
            tryVerify(() => Tree.find(chat, "VoiceVolumePercent") !== null);
            compare(Tree.find(chat, "VoiceVolumePercent").text, data.text);
            compare(Tree.find(chat, "VoiceVolumeSlider").value, data.volume);
            compare(Tree.find(chat, "VoiceVolumeSlider").from, 0);
            compare(Tree.find(chat, "VoiceVolumeSlider").to, 5);
        }

        function test_a_long_name_is_cut_and_the_slider_keeps_its_place() {
            const peers = model_of([{name: "ann", id: "u-ann", volume: 1},
                                    {name: "A very long display name that goes on and on and on", id: "u-long", volume: 1}]);
            const chat = chat_with({chat_is_voice_or_group: true, chat_voice_joined: true, voice_participants: peers});
            tryVerify(() => Tree.find_all(chat, "VoiceVolumeRow").length === 2);
            const names = Tree.find_all(chat, "VoiceVolumeName");
            const sliders = Tree.find_all(chat, "VoiceVolumeSlider");
            verify(!names[0].truncated);
            verify(names[1].truncated);
            compare(names[1].width, 140);
            compare(sliders[1].x, sliders[0].x);
            compare(sliders[1].width, sliders[0].width);
        }

        function test_slider_moves_become_one_report_of_the_last() {
            const peers = model_of([{name: "ann", id: "u-ann", volume: 1}, {name: "bo", id: "u-bo", volume: 1}]);
            const chat = chat_with({chat_is_voice_or_group: true, chat_voice_joined: true, voice_participants: peers});
            tryVerify(() => Tree.find_all(chat, "VoiceVolumeSlider").length === 2);
            const reports = spy(chat, "set_peer_volume");
            const sliders = Tree.find_all(chat, "VoiceVolumeSlider");
            const before = chat.volume_edit_count;
            sliders[0].forceActiveFocus();
            keyClick(Qt.Key_Right);
            sliders[1].forceActiveFocus();
            keyClick(Qt.Key_Left);
            compare(chat.volume_peer, "u-bo");
            compare(chat.volume_level, sliders[1].value);
            verify(sliders[1].value < 1);
            compare(chat.volume_edit_count, before + 2);
            // The percentage shows the applied volume, not the slider, until the state has it.
            compare(Tree.find_all(chat, "VoiceVolumePercent")[1].text, "100%");
            // One report, with the shipped delay, for the last move.
            tryCompare(reports, "count", 1);
            compare(reports.signalArguments[0][0], "u-bo");
            compare(reports.signalArguments[0][1], sliders[1].value);
            peers.setProperty(1, "volume", sliders[1].value);
            compare(Tree.find_all(chat, "VoiceVolumePercent")[1].text, Math.round(sliders[1].value * 100) + "%");
        }
    }
}
