import QtQuick
import QtTest
import Quorvane
import "../screens"
import "../tree.js" as Tree

// What the windows say when a part of the road goes: the backend killed, then the friend's
// program; the relay killed under a live link to the friend's real program, and that program
// killed. Every status line is one the client makes (its catalogue), no line carries the
// transport's or a library's own words (their detail goes to the log), and a dropped server or
// relay is never read as the friend gone.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "VisibleLines"
        when: windowShown

        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two(); }

        readonly property var denied: [/request failed: /i, /read failed: /i, /connection failed: /i, /io error: /i,
                                       /session closed: /i, /keepalive: /i, /connection refused/i]

        // Every text a window shows, from its content down.
        function visible_texts(item, out) {
            if (!item || item.visible === false) return out;
            if (typeof item.text === "string" && item.text !== "") out.push(item.text);
            const kids = item.children || [];
            for (let i = 0; i < kids.length; ++i) visible_texts(kids[i], out);
            return out;
        }

        // The lines the one place makes, as the harness reads the catalogue of each line; the
        // conversation's line may say any of them.
        property var allowed: ({})
        function made_by_the_client(line, catalogue) {
            if (!allowed[catalogue])
                allowed[catalogue] = harness.status_patterns(catalogue === "any" ? "" : catalogue).map(p => new RegExp(p));
            return allowed[catalogue].some(p => p.test(line));
        }

        // `friend_name` is the friend's, when it is not the second client's.
        function check(w, when, friend_name) {
            const lines = visible_texts(w.contentItem, []);
            verify(lines.length > 0, when + ": the window shows something");
            for (const line of lines)
                for (const word of denied) verify(!word.test(line), when + ": \"" + line + "\"");
            const c = w.bridge.conversation;
            const shown = [[c.chat_error, "any"], [c.chat_security_line, "link"], [c.composer_link_status, "link"],
                           [w.bridge.call.call_banner_text, "call"], [c.voice_status, "room"],
                           [w.bridge.connection_status, "server"], [w.bridge.toast_text, "toast"]];
            for (const [line, catalogue] of shown)
                verify(line === "" || made_by_the_client(line, catalogue),
                       when + ": \"" + line + "\" is a line of the " + catalogue + " catalogue");
            verify(lines.indexOf((friend_name || two.second_name) + " went offline") < 0 || when.indexOf("peer") >= 0,
                   when + ": the friend is not said gone");
        }

        function test_no_transport_text_with_the_backend_then_the_friend_gone() {
            two.open(main_window, root, "ann", "ben");
            two.open_direct();
            const ann = two.first;
            harness.backend_away();
            tryCompare(harness.bridge, "connection_status", "Reconnecting\u2026", 20000);
            // A call while the backend is gone fails in words of the client's own.
            tryVerify(() => two.part(ann, "CallButton"), 5000, "the header offers a call");
            waitForRendering(ann.contentItem);
            mouseClick(two.part(ann, "CallButton"));
            tryVerify(() => harness.bridge.conversation.chat_error !== "", 40000, "the call fails");
            check(ann, "backend gone");
            check(two.second, "backend gone, at the friend's");
            // A toast is the client's words too: the padding switched off, then on again.
            ann.bridge.user_settings.toggle_e2ee_padding();
            tryCompare(ann.bridge, "toast_text", "Message padding off \u2014 the server can see lengths", 5000);
            check(ann, "backend gone, a toast");
            ann.bridge.user_settings.toggle_e2ee_padding();
            verify(harness.bridge.conversation.chat_error.indexOf("went offline") < 0,
                   harness.bridge.conversation.chat_error);

            // The backend comes back; then the friend's program dies.
            harness.backend_back();
            tryCompare(harness.bridge, "connection_status", "Connected to server", 20000);
            harness.kill_second();
            // The realtime socket may still wait out its longest back-off (30 s) after the
            // backend's absence; the list is read again once it opens.
            tryVerify(() => harness.row_values(harness.bridge.home.friends, "online").join() === "false", 45000,
                      "the backend reports ben offline");
            check(ann, "peer gone");
        }

        // The loopback backend's offline grace (LoopbackBackend::Options::offline_grace).
        readonly property int backend_grace: 3000

        // Ann in a window of this program, Ben on the real program, their direct conversation
        // open on Ann's side and its live link up through a relay that pairs.
        function linked_to_bens_program() {
            harness.restart_linked();
            harness.add_friends("ann", "ben");
            const w = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            const a = harness.bridge;
            tryCompare(a, "connection_status", "Connected to server", 10000);
            two.sign_in(a, "ann");
            verify(harness.start_program("ben"), harness.program_said("ben"));
            tryVerify(() => harness.has_published_key("ben") && harness.has_published_key("ann"), 30000,
                      "both publish their keys\n" + harness.program_said("ben"));
            a.home.open_direct_message(harness.user_id("ben"));
            tryCompare(a.conversation, "chat_title", "ben", 10000);
            tryVerify(() => a.conversation.chat_link_ready, 60000,
                      "the live link comes up: " + a.conversation.chat_error + "\n" + harness.program_said("ben"));
            waitForRendering(w.contentItem);
            check(w, "linked", "ben");
            return w;
        }

        // Every visible line checked every 100 ms for `ms`.
        function check_for(w, when, ms) {
            const until = Date.now() + ms;
            while (Date.now() < until) {
                check(w, when, "ben");
                wait(100);
            }
        }

        // The relay dies; Ben's program lives on. Ann's link ends, and her window waits for Ben,
        // never reads it as the server's trouble (the server is fine) nor as Ben gone, through the
        // time the backend would take to call a closed socket offline and more: Ben stays online
        // for the backend.
        function test_the_relay_killed_reads_as_waiting_for_the_friend() {
            const w = linked_to_bens_program();
            const a = harness.bridge;
            harness.stop_relay();
            tryVerify(() => !a.conversation.chat_link_ready, 20000, "the link ends with the relay");
            tryCompare(a.conversation, "chat_error", "Waiting for ben\u2026", 10000);
            check_for(w, "relay gone", backend_grace + 2000);
            verify(harness.program_running("ben"), harness.program_said("ben"));
            compare(harness.row_values(a.home.friends, "online").join(), "true");
            verify(a.conversation.chat_error.indexOf("went offline") < 0, a.conversation.chat_error);
            verify(a.conversation.chat_error.indexOf("server") < 0, a.conversation.chat_error);
            harness.kill_program("ben");
        }

        // Ben quits under the live link (his client stops, its sockets close; nothing else is
        // said): Ann's line waits for him, then says he went offline once the backend does; on
        // the way, and for longer than the 90 s a last sign of life counts, no line reads as the
        // server's trouble (the server is fine) or as a network fault that did not happen.
        function test_a_friend_who_quits_reads_as_waiting_then_gone() {
            harness.restart_two_linked();
            two.open(main_window, root, "ann", "ben");
            two.open_direct();
            const a = harness.bridge, w = two.first;
            tryVerify(() => a.conversation.chat_link_ready, 60000, "the live link comes up: " + a.conversation.chat_error);
            harness.kill_second();
            const said = [];
            const until = Date.now() + 100000;
            while (Date.now() < until) {
                const c = a.conversation;
                for (const line of [c.chat_error, c.chat_security_line, c.composer_link_status]) {
                    verify(!/server|mobile data|VPN/i.test(line), "\"" + line + "\" while the server is fine");
                    if (line !== "" && said.indexOf(line) < 0) said.push(line);
                }
                check(w, "peer quit", "ben");
                wait(100);
            }
            const waiting = said.indexOf("Waiting for ben\u2026"), gone = said.indexOf("ben went offline");
            verify(waiting >= 0 && gone > waiting, "waiting, then gone: " + JSON.stringify(said));
            compare(a.conversation.chat_error, "ben went offline");
        }

        // Ben's real program is killed under the live link: Ann's line says he went offline
        // once the backend says so, in the client's own words, and no line carries the
        // transport's.
        function test_the_friends_real_program_killed_says_no_transport_text() {
            const w = linked_to_bens_program();
            const a = harness.bridge;
            harness.kill_program("ben");
            // The backend's grace, then its presence word and the step that shows it: a busy
            // machine (the whole suite at once) has taken more than two seconds for the latter.
            tryCompare(a.conversation, "chat_error", "ben went offline", backend_grace + 8000);
            check_for(w, "peer gone", 2000);
            compare(harness.row_values(a.home.friends, "online").join(), "false");
        }
    }
}
