import QtQuick
import QtTest
import Quorvane
import "../screens"
import "../tree.js" as Tree

// A real voice room between two windows: Ann and Ben open their server's voice channel, which
// joins its room, and their sessions connect over loopback with the sound server's devices. Each
// header shows the join, "Voice connected" and both names; each volume panel lists the other;
// when Ben leaves, Ann's line no longer claims a connection and only her name is left. In a room
// of three, a member whose client goes without a leave (its connections torn down in the test's
// process) is dropped by the other two and by the backend's list; the real program killed is
// tests/app/desktop_session_test.cpp's.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "VoiceRoomRoad"
        when: windowShown

        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two(); }

        function present(w, name) {
            const loader = two.find(w.contentItem, name);
            return loader !== null && loader.active;
        }
        function text_of(w, name) { return present(w, name) ? two.part(w, name).text : ""; }
        function button_label(w) { return present(w, "VoiceJoinButton") ? two.part(w, "VoiceJoinButton").label : ""; }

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

        // Ann makes the server "Night Owls" with Ben in it and its voice channel "Lounge"; gives
        // the server's and the channel's ids.
        function lounge() {
            const a = harness.bridge;
            a.home.new_server_name_changed("Night Owls");
            a.home.create_server();
            tryVerify(() => harness.row_values(a.home.servers, "id").length === 1, 10000, "Ann's server is listed");
            const server = harness.row_values(a.home.servers, "id")[0];
            harness.add_member(server, "ben");
            a.home.select_server(server);
            tryVerify(() => a.home.server_selected, 10000);
            a.home.toggle_create_channel();
            a.home.set_channel_type(true);
            a.home.dialog_new_channel_name_changed("Lounge");
            a.home.dialog_create_channel();
            tryVerify(() => harness.row_values(a.home.voice_channels, "label").indexOf("Lounge") >= 0, 10000);
            return {server: server, channel: harness.row_values(a.home.voice_channels, "id")[0]};
        }

        // `bridge`'s user opens the channel from the server's sidebar, which joins its room.
        function open_lounge(bridge, w, ids) {
            tryVerify(() => harness.row_values(bridge.home.servers, "id").indexOf(ids.server) >= 0, 15000, "the server is listed");
            bridge.home.select_server(ids.server);
            tryVerify(() => harness.row_values(bridge.home.voice_channels, "id").indexOf(ids.channel) >= 0, 10000);
            bridge.home.select_channel(ids.channel);
            tryVerify(() => button_label(w) === "Leave voice", 10000, "the room is joined");
        }

        function test_two_join_connect_see_each_other_and_one_leaves() {
            two.open(main_window, root, "ann", "ben");
            const ann = two.first, ben = two.second;
            const a = harness.bridge, b = harness.second_bridge;
            const ids = lounge();
            const ann_lines = watch_status(a), ben_lines = watch_status(b);
            open_lounge(a, ann, ids);
            tryVerify(() => ann_lines.length > 0, 10000);
            compare(ann_lines[0], "Connecting voice…");
            // Alone: the room's own line, and no volume panel.
            tryCompare(a.conversation, "voice_status", "In voice · waiting for others…", 15000);
            // The names come with the room's member list, apart from the session's line.
            tryVerify(() => text_of(ann, "ChatHeaderInfoB") === "· ann", 10000, "Ann's name");
            verify(!present(ann, "VoiceVolumePanel"));

            open_lounge(b, ben, ids);
            tryCompare(a.conversation, "voice_status", "Voice connected", 30000);
            tryCompare(b.conversation, "voice_status", "Voice connected", 30000);
            compare(text_of(ann, "ChatHeaderInfoA"), "Voice connected");
            for (const w of [ann, ben])
                tryVerify(() => text_of(w, "ChatHeaderInfoB") === "· ann, ben", 10000, "both names");
            for (const [w, other] of [[ann, "ben"], [ben, "ann"]]) {
                tryVerify(() => two.find_all(w.contentItem, "VoiceVolumeRow").length === 1, 10000);
                compare(two.find_all(w.contentItem, "VoiceVolumeRow")[0].name, other);
            }
            compare(a.conversation.chat_error, "");
            waitForRendering(ann.contentItem);
            harness.screenshot(ann, "voice-room-road-connected");

            // Ben leaves: his room goes at once; Ann's last link goes with him, and her line stops
            // claiming a connection.
            b.call.leave_voice();
            tryVerify(() => button_label(ben) === "Join voice", 10000, "Ben is out");
            compare(b.conversation.voice_status, "");
            tryVerify(() => text_of(ann, "ChatHeaderInfoB") === "· ann", 15000, "only Ann is left");
            tryCompare(a.conversation, "voice_status", "In voice · waiting for others…", 15000);
            verify(!present(ann, "VoiceVolumePanel"));
            compare(button_label(ann), "Leave voice");
            check_room_lines(ann_lines, "Ann's room");
            check_room_lines(ben_lines, "Ben's room");
        }

        function test_a_member_gone_without_a_leave_is_dropped_within_fifteen_seconds() {
            two.open(main_window, root, "ann", "ben");
            const ann = two.first, ben = two.second;
            const a = harness.bridge, b = harness.second_bridge;
            harness.add_user("cara", "secret-pass-1", "cara@example.org", true);
            harness.start_third();
            const c = harness.third_bridge;
            tryCompare(c, "connection_status", "Connected to server", 10000);
            two.sign_in(c, "cara");
            const ids = lounge();
            harness.add_member(ids.server, "cara");
            const ann_lines = watch_status(a);
            open_lounge(a, ann, ids);
            open_lounge(b, ben, ids);
            // Cara's client runs without a window: her bridge opens the channel.
            tryVerify(() => harness.row_values(c.home.servers, "id").indexOf(ids.server) >= 0, 15000, "Cara's server");
            c.home.select_server(ids.server);
            tryVerify(() => harness.row_values(c.home.voice_channels, "id").indexOf(ids.channel) >= 0, 10000);
            c.home.select_channel(ids.channel);
            tryCompare(c.conversation, "voice_status", "Voice connected", 30000);
            for (const w of [ann, ben]) {
                tryVerify(() => text_of(w, "ChatHeaderInfoB").indexOf("cara") >= 0, 15000, "Cara is listed");
                tryVerify(() => two.find_all(w.contentItem, "VoiceVolumeRow").length === 2, 30000, "two others");
            }
            tryVerify(() => harness.voice_members("ann", ids.channel).length === 3, 10000);
            // Joining voice takes nobody out of the online group of the member column.
            tryVerify(() => harness.row_values(a.home.members_online, "name").sort().join() === "ann,ben,cara", 15000,
                      "online in Ann's column: " + harness.row_values(a.home.members_online, "name"));

            // Cara's client goes without a leave: only her connections close.
            const killed = Date.now();
            harness.kill_third();
            for (const w of [ann, ben]) {
                tryVerify(() => text_of(w, "ChatHeaderInfoB") === "· ann, ben", 15000, "Cara is gone from the names");
                tryVerify(() => two.find_all(w.contentItem, "VoiceVolumeRow").length === 1, 15000, "one other left");
            }
            tryVerify(() => harness.voice_members("ann", ids.channel).indexOf(harness.user_id("cara")) < 0, 15000,
                      "the backend lists her no more");
            verify(Date.now() - killed <= 15000, "within 15 s: " + (Date.now() - killed) + " ms");
            compare(harness.requests_to("POST", "/conversations/" + ids.channel + "/voice/leave"), 0,
                    "nobody sent a leave");
            // The two who stayed keep their link.
            compare(a.conversation.voice_status, "Voice connected");
            compare(b.conversation.voice_status, "Voice connected");
            check_room_lines(ann_lines, "a member gone");
        }
    }
}
