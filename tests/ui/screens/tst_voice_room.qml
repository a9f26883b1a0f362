import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The voice room from the conversation header, on the real window against the real core and the
// loopback backend: opening a voice channel joins its room, and the header tells the join, the
// room's line and who is in it; the volume panel sets one member's volume only; the button leaves.
// The room stays the user's while another chat is open, and opening another voice channel moves
// the user there. These screens run with the devices of a private PulseAudio server (a room is
// joined only with a microphone and a speaker) and no other real member, so the room's own line
// is whatever its session reports; the connected room is tests/ui/calls/tst_voice_room_road.qml,
// a join without devices tst_call_without_sound.qml.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "VoiceRoom"
        when: windowShown

        function init() {
            const failure = harness.private_audio_failure();
            if (failure !== "") {
                if (harness.environment_required()) fail(failure);
                skip(failure);
            }
            harness.restart();
        }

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

        function present(home, name) {
            const loader = Tree.find(home, name);
            return loader !== null && loader.active;
        }

        function part(home, name) {
            const loader = Tree.find(home, name);
            tryVerify(() => loader.active && loader.item !== null, 10000, name);
            return loader.item;
        }

        function wait_title(home, title) {
            tryVerify(() => {
                const t = Tree.find(home, "ChatTitle");
                return t !== null && t.text === title;
            }, 10000, "\"" + title + "\" is open");
        }

        // Every voice line the window was given from now on, in order.
        function watch_status(b) {
            const seen = [];
            b.conversation.voice_status_changed.connect(() => seen.push(b.conversation.voice_status));
            return seen;
        }

        // Every line the room was given is one the client makes: a line of the room's catalogue.
        property var room_patterns: null
        function check_room_lines(lines, when) {
            if (!room_patterns) room_patterns = harness.status_patterns("room").map(p => new RegExp(p));
            for (const line of lines)
                verify(line === "" || room_patterns.some(p => p.test(line)), when + ": \"" + line + "\" is a room line");
        }

        // Presses the header's voice button from the keyboard, found by its accessible name.
        function press_voice_button(w, home, label) {
            const button = part(home, "VoiceJoinButton");
            tryCompare(button, "label", label, 10000);
            compare(harness.accessible_text(button, "name"), label);
            w.requestActivate();
            tryVerify(() => w.active);
            button.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => button.activeFocus);
            harness.key_click(w, Qt.Key_Space);
        }

        // One step up from the keyboard on `slider`.
        function nudge_up(w, slider) {
            w.requestActivate();
            tryVerify(() => w.active);
            slider.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => slider.activeFocus);
            harness.key_click(w, Qt.Key_Right);
        }

        // The user makes the server "Night Owls", with `members` in it too, and selects it.
        function make_server(b, home, members) {
            mouseClick(Tree.find(home, "RailAddServerButton"));
            tryCompare(b.home, "add_server_open", true);
            b.home.new_server_name_changed("Night Owls");
            b.home.create_server();
            tryVerify(() => !b.home.add_server_open, 10000);
            tryVerify(() => Tree.find_all(home, "ServerRow").length === 1, 10000);
            mouseClick(Tree.find_all(home, "ServerRow")[0]);
            tryVerify(() => b.home.server_selected, 10000);
            const server = harness.row_values(b.home.servers, "id")[0];
            for (const name of members) harness.add_member(server, name);
        }

        // Adds the voice channel `name` to the selected server; gives its id.
        function add_voice_channel(b, name) {
            b.home.toggle_create_channel();
            tryCompare(b.home, "create_channel_open", true);
            b.home.set_channel_type(true);
            b.home.dialog_new_channel_name_changed(name);
            b.home.dialog_create_channel();
            tryVerify(() => harness.row_values(b.home.voice_channels, "label").indexOf(name) >= 0, 10000);
            const labels = harness.row_values(b.home.voice_channels, "label");
            return harness.row_values(b.home.voice_channels, "id")[labels.indexOf(name)];
        }

        // Clicks the voice channel's row in the server's sidebar, showing the server first.
        function open_voice_channel(home, id, name) {
            if (!Tree.find(home, "VoiceChannelRows")) {
                mouseClick(Tree.find_all(home, "ServerRow")[0]);
                tryVerify(() => Tree.find(home, "VoiceChannelRows") !== null, 10000);
            }
            const row = () => Tree.find_all(Tree.find(home, "VoiceChannelRows"), "ChannelRow").find(r => r.channel_id === id);
            tryVerify(() => row() !== undefined, 10000, name + " is listed");
            waitForRendering(row());
            mouseClick(row());
            wait_title(home, name);
        }

        function joins_to(id) { return harness.requests_to("POST", "/conversations/" + id + "/voice/join"); }
        function leaves_of(id) { return harness.requests_to("POST", "/conversations/" + id + "/voice/leave"); }

        function test_a_voice_channel_joins_on_opening_shows_its_room_and_leaves() {
            add_users(["owl", "ben", "cy"]);
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "owl");
            const home = home_of(w);
            make_server(b, home, ["ben", "cy"]);
            const lounge = add_voice_channel(b, "Lounge");
            const lines = watch_status(b);

            // Opening the voice channel joins its room: no click on "Join voice" needed.
            open_voice_channel(home, lounge, "Lounge");
            tryCompare(part(home, "VoiceJoinButton"), "label", "Leave voice", 10000);
            compare(joins_to(lounge), 1);
            // The join is told first, whatever the room's session says next.
            tryVerify(() => lines.length > 0, 10000);
            compare(lines[0], "Connecting voice…");
            // Its toast, after the toasts before it, each shown for its time.
            tryCompare(b, "toast_text", "Joined voice — mesh connecting", 20000);
            tryVerify(() => b.conversation.voice_status !== "" && present(home, "ChatHeaderInfoA")
                            && part(home, "ChatHeaderInfoA").text === b.conversation.voice_status, 10000,
                      "the header shows the room's line");

            // Who is in the room, the user included; the volume panel lists the others only.
            tryCompare(part(home, "ChatHeaderInfoB"), "text", "· owl", 10000);
            verify(!present(home, "VoiceVolumePanel"), "no one else to set a volume for");
            harness.backend_call("ben", "voice:join", {conversationId: lounge});
            harness.backend_call("cy", "voice:join", {conversationId: lounge});
            tryCompare(part(home, "ChatHeaderInfoB"), "text", "· owl, ben, cy", 10000);
            tryVerify(() => Tree.find_all(home, "VoiceVolumeRow").length === 2, 10000);
            compare(Tree.find_all(home, "VoiceVolumeRow").map(r => r.name), ["ben", "cy"]);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "voice-room-channel");

            // Ben's slider, from the keyboard: Ben's volume alone changes, and is kept.
            const row = (name) => Tree.find_all(home, "VoiceVolumeRow").find(r => r.name === name);
            const slider = Tree.find(row("ben"), "VoiceVolumeSlider");
            compare(harness.accessible_text(slider, "name"), "ben");
            nudge_up(w, slider);
            tryCompare(Tree.find(row("ben"), "VoiceVolumePercent"), "text", "105%", 5000);
            compare(Tree.find(row("cy"), "VoiceVolumePercent").text, "100%");
            compare(Tree.find(row("cy"), "VoiceVolumeSlider").value, 1);
            tryVerify(() => harness.data_file("settings.json").indexOf(harness.user_id("ben")) >= 0, 5000,
                      "Ben's volume is saved");
            verify(harness.data_file("settings.json").indexOf(harness.user_id("cy")) < 0, "Cy's volume is untouched");

            // "Leave voice": the room goes at once, the backend is told, and the notes and the
            // panel go with it.
            press_voice_button(w, home, "Leave voice");
            tryCompare(part(home, "VoiceJoinButton"), "label", "Join voice", 10000);
            tryVerify(() => leaves_of(lounge) === 1, 10000);
            tryCompare(b, "toast_text", "Left voice", 10000);
            compare(b.conversation.voice_status, "");
            verify(!present(home, "ChatHeaderInfoA"));
            verify(!present(home, "ChatHeaderInfoB"));
            verify(!present(home, "VoiceVolumePanel"));
            // Joining again from the button.
            const joins = joins_to(lounge);
            press_voice_button(w, home, "Join voice");
            tryCompare(part(home, "VoiceJoinButton"), "label", "Leave voice", 10000);
            compare(joins_to(lounge), joins + 1);
            check_room_lines(lines, "join, leave, join");
        }

        // The backend's room holds twelve: opening a full room's channel is turned away in the
        // client's words, which say how many it holds, and joins nothing.
        function test_a_full_room_turns_the_next_member_away() {
            const others = ["ada", "bo", "cyd", "dee", "eli", "fay", "gus", "hal", "ivy", "jo", "kit", "lu"];
            add_users(["owl"].concat(others));
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "owl");
            const home = home_of(w);
            make_server(b, home, others);
            const lounge = add_voice_channel(b, "Lounge");
            for (const name of others) harness.backend_call(name, "voice:join", {conversationId: lounge});
            tryVerify(() => harness.voice_members("owl", lounge).length === 12, 10000, "twelve in the room");
            const joins = joins_to(lounge);
            const lines = watch_status(b);
            open_voice_channel(home, lounge, "Lounge");
            tryCompare(part(home, "ChatHeaderInfoA"), "text", "Voice room is full (max 12 people)", 10000);
            compare(b.conversation.voice_status, "Voice room is full (max 12 people)");
            tryCompare(b.home, "server_error", "Voice room is full (max 12 people)", 10000);
            tryCompare(b, "toast_text", "Voice room is full (max 12 people)", 15000);
            compare(part(home, "VoiceJoinButton").label, "Join voice");
            compare(joins_to(lounge), joins + 1);
            compare(harness.voice_members("owl", lounge).length, 12);
            check_room_lines(lines, "a full room");
        }

        // A full room's eleven names and the session's line, at the smallest window: the
        // channel's "#" and name stay in view, and each note stands inside the view, the names cut short.
        function test_a_full_rooms_names_and_a_long_line_leave_the_channel_name_in_view() {
            const names = ["owl", "annabelle", "bartholomew", "cordelia", "demetrius", "evangeline",
                           "fitzgerald", "guinevere", "hieronymus", "isadora", "jebediah"];
            add_users(names);
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "owl");
            w.width = w.minimumWidth;
            const home = home_of(w);
            make_server(b, home, names.slice(1));
            const lounge = add_voice_channel(b, "Lounge");
            open_voice_channel(home, lounge, "Lounge");
            tryCompare(part(home, "VoiceJoinButton"), "label", "Leave voice", 10000);
            for (const name of names.slice(1)) harness.backend_call(name, "voice:join", {conversationId: lounge});
            tryVerify(() => b.conversation.voice_participant_names.split(", ").length === 11, 10000, "eleven in the room");
            tryVerify(() => b.conversation.voice_status !== "" && present(home, "ChatHeaderInfoA"), 10000, "the session's line");
            waitForRendering(w.contentItem);

            verify(Tree.find(home, "HeaderHashMark").active);
            const title = Tree.find(home, "ChatTitle");
            compare(title.text, "Lounge");
            verify(title.width >= title.implicitWidth - 1, "the channel's name is whole: " + title.width);
            for (const name of ["ChatHeaderInfoA", "ChatHeaderInfoB"]) {
                const note = part(home, name);
                const left = note.mapToItem(w.contentItem, 0, 0).x;
                const right = note.mapToItem(w.contentItem, note.width, 0).x;
                verify(left >= 0 && right <= w.contentItem.width, name + " stands in the window: " + left + "…" + right);
            }
            const names_note = part(home, "ChatHeaderInfoB");
            verify(names_note.width < names_note.implicitWidth, "eleven long names are cut short");
            verify(names_note.truncated);
            harness.screenshot(w, "voice-room-full-header");
        }

        function test_the_room_stays_the_users_in_another_chat_and_another_channel_moves_them() {
            add_users(["gia", "ben"]);
            const crew = harness.add_group("Crew", ["gia", "ben"]);
            const w = open_window();
            const b = harness.bridge;
            sign_in(b, "gia");
            const home = home_of(w);
            make_server(b, home, ["ben"]);
            const lounge = add_voice_channel(b, "Lounge");
            const den = add_voice_channel(b, "Den");
            open_voice_channel(home, lounge, "Lounge");
            tryCompare(part(home, "VoiceJoinButton"), "label", "Leave voice", 10000);
            harness.backend_call("ben", "voice:join", {conversationId: lounge});
            tryCompare(part(home, "ChatHeaderInfoB"), "text", "· gia, ben", 10000);
            const joins = joins_to(lounge);

            // A group has a room of its own: its button offers to join that one. The Lounge's
            // members are not this room's; the line, which no chat owns, still shows.
            b.home.open_conversation(crew);
            wait_title(home, "Crew");
            tryCompare(part(home, "VoiceJoinButton"), "label", "Join voice", 10000);
            verify(!present(home, "ChatHeaderInfoB"));
            compare(b.conversation.voice_participant_names, "gia, ben");
            tryVerify(() => b.conversation.voice_status !== "", 10000);
            compare(part(home, "ChatHeaderInfoA").text, b.conversation.voice_status);
            compare(joins_to(crew), 0, "opening a group joins nothing");

            // A join the backend refuses: its words stand on this chat's voice line and in the
            // toast, the button stays ready for another try, and the room the user is in stays theirs.
            const lines = watch_status(b);
            harness.answer("POST", "/conversations/{}/voice/join", 403, "{\"error\":\"No voice here\"}");
            press_voice_button(w, home, "Join voice");
            tryCompare(b.home, "server_error", "No voice here", 10000);
            tryCompare(b, "toast_text", "No voice here", 10000);
            tryCompare(part(home, "ChatHeaderInfoA"), "text", "Could not join voice: No voice here", 10000);
            compare(part(home, "VoiceJoinButton").label, "Join voice");
            // The next try is refused too (the room is full): the line says so, and how many it holds.
            harness.answer("POST", "/conversations/{}/voice/join", 409, "{\"error\":\"Voice room is full\"}");
            press_voice_button(w, home, "Join voice");
            tryCompare(part(home, "ChatHeaderInfoA"), "text", "Voice room is full (max 12 people)", 10000);
            // Its toast, once the first refusal's has had its time.
            tryCompare(b, "toast_text", "Voice room is full (max 12 people)", 15000);
            compare(part(home, "VoiceJoinButton").label, "Join voice");
            harness.clear_answers();
            open_voice_channel(home, lounge, "Lounge");
            compare(part(home, "VoiceJoinButton").label, "Leave voice");
            // The Lounge's own line, not the other chat's refusal.
            tryVerify(() => b.conversation.voice_status !== "" && b.conversation.voice_status.indexOf("Voice room is full") < 0, 10000);
            compare(part(home, "ChatHeaderInfoA").text, b.conversation.voice_status);
            compare(joins_to(lounge), joins, "back in the joined channel, nothing is asked again");

            // Another voice channel: opening it moves the user there. The Lounge is not left by a
            // request: its session stops with it.
            open_voice_channel(home, den, "Den");
            tryCompare(part(home, "VoiceJoinButton"), "label", "Leave voice", 10000);
            tryCompare(part(home, "ChatHeaderInfoB"), "text", "· gia", 10000);
            compare(leaves_of(lounge), 0);
            check_room_lines(lines, "refused, then moved");
            open_voice_channel(home, lounge, "Lounge");
            // Opening it joins it again.
            tryVerify(() => joins_to(lounge) === joins + 1, 10000);
            tryCompare(part(home, "VoiceJoinButton"), "label", "Leave voice", 10000);
        }
    }
}
