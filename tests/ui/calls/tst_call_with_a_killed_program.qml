import QtQuick
import QtTest
import Quorvane
import "../screens"

// Calls between Ann in this program's window and Ben on the real program, a process of its own
// on a private X desktop, driven with the pointer (xdotool); then Ben's program is killed with
// SIGKILL: nothing of it runs after, no hang-up goes, the system closes its sockets. Ann's call
// ends, or stops ringing, at the backend's word, with the words the line above it has of Ben.
//
// Ben's window and Ann's have the same size and layout, so a place found in Ann's window (her
// chat's Call button, her card's ACCEPT while Ben calls her) is where Ben's window has it too;
// a click is made only once Ben's window shows there what Ann's showed.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "CallWithAKilledProgram"
        when: windowShown

        property TwoClients two: TwoClients { test: test }
        // The loopback backend's offline grace (LoopbackBackend::Options::offline_grace): once a
        // user's last realtime socket has been closed that long, their calls end and they are
        // told offline.
        readonly property int backend_grace: 3000
        property var ann: null

        function init() {
            harness.restart();
            if (harness.start_x_desktop() === "") {
                if (harness.environment_required()) fail("no private X desktop (Xvfb)");
                skip("no private X desktop (Xvfb)");
            }
        }
        function cleanup() { harness.kill_program("ben"); }

        function band(w) { return two.part(w, "CallBand"); }
        function shown(w, name) {
            const loader = two.find(w.contentItem, name);
            return loader !== null && loader.active;
        }
        function said() { return "\n" + harness.program_said("ben"); }

        // The middle of `item` in its window, and a point just inside its left edge, where a
        // button shows its fill rather than its label.
        function place(item) {
            const middle = item.mapToItem(null, item.width / 2, item.height / 2);
            const edge = item.mapToItem(null, 3, item.height / 2);
            return {x: Math.round(middle.x), y: Math.round(middle.y), fill_x: Math.round(edge.x), fill_y: Math.round(edge.y)};
        }
        // Loosely: Ben's pointer rests where he clicked last, and a button under it is lighter.
        function alike(a, b) {
            return a.valid && b.valid && Math.abs(a.r - b.r) < 0.12 && Math.abs(a.g - b.g) < 0.12 && Math.abs(a.b - b.b) < 0.12;
        }
        // Ben's window comes to show at `at` what Ann's showed there, within `ms`; what both
        // windows show is kept when it does not.
        function wait_for_bens_window(at, colour, ms, what) {
            const until = Date.now() + ms;
            let seen = harness.program_pixel("ben", at.fill_x, at.fill_y);
            while (!alike(seen, colour) && Date.now() < until) {
                wait(100);
                seen = harness.program_pixel("ben", at.fill_x, at.fill_y);
            }
            if (alike(seen, colour)) return;
            harness.program_screenshot("ben", "killed-program-ben-failed");
            harness.screenshot(ann, "killed-program-ann-failed");
            fail(what + ": " + seen + " at " + at.fill_x + "," + at.fill_y + ", not " + colour + said());
        }

        // Ann signed in here, Ben on the real program; their direct conversation open on Ann's side.
        function ann_and_bens_program() {
            harness.add_friends("ann", "ben");
            ann = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            tryCompare(harness.bridge, "connection_status", "Connected to server", 10000);
            two.sign_in(harness.bridge, "ann");
            verify(harness.start_program("ben", true), said());
            tryVerify(() => harness.program_window_size("ben").width > 0, 30000, "ben's window shows" + said());
            compare(harness.program_window_size("ben"), Qt.size(ann.width, ann.height));
            tryVerify(() => harness.has_published_key("ben"), 30000, "ben's program signs in" + said());
            harness.bridge.home.open_direct_message(harness.user_id("ben"));
            tryCompare(harness.bridge.conversation, "chat_title", "ben", 10000);
            tryVerify(() => two.part(ann, "CallButton"), 10000, "Ann's header offers a call");
            // The chat fades in as it opens: its colours are read once it is whole.
            tryVerify(() => two.part(ann, "ConversationView").opacity === 1, 5000, "Ann's chat has come in");
            waitForRendering(ann.contentItem);
        }

        // Ben opens the chat from his list (where Ann's list has him) and presses Call (where
        // Ann's header has it); Ann's window rings.
        function ben_calls_ann() {
            const rows = two.find_all(ann.contentItem, "ConversationRow").filter(r => r.row_title === "ben");
            verify(rows.length === 1, "Ann's list shows the chat");
            const row = place(rows[0]);
            const call = place(two.part(ann, "CallButton"));
            const call_fill = harness.pixel(ann, call.fill_x, call.fill_y);
            tryVerify(() => {
                harness.click_program("ben", row.x, row.y);
                wait(500);
                return alike(harness.program_pixel("ben", call.fill_x, call.fill_y), call_fill);
            }, 30000, "Ben's window opens the chat and offers Call" + said());
            verify(harness.click_program("ben", call.x, call.y));
            tryVerify(() => shown(ann, "AcceptCallButton"), 15000, "Ann's window rings" + said());
            compare(two.part(ann, "CallStatusLine").text, "Incoming call from ben");
            band_open();
        }

        // Ann's card is open to its full height, its colours turned: what is read off it now stays.
        function band_open() {
            tryVerify(() => band(ann).height > 0 && band(ann).height === band(ann).open_height, 5000, "the card opens");
            wait(200);
            waitForRendering(ann.contentItem);
        }

        function press(name) {
            const button = two.part(ann, name);
            verify(button, name + " is on the card");
            two.activate(ann);
            button.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => button.activeFocus, 5000, name + " takes the keyboard");
            harness.key_click(ann, Qt.Key_Space);
        }

        // Kills Ben's program; gives the moment the backend reported him offline to Ann's
        // client, once it did within its grace and 2 s.
        function kill_ben() {
            verify(harness.program_running("ben"), said());
            harness.kill_program("ben");
            const killed = Date.now();
            tryVerify(() => harness.row_values(harness.bridge.home.friends, "online").join() === "false",
                      backend_grace + 2000, "the backend reports ben offline");
            console.log("ben reported offline " + (Date.now() - killed) + " ms after his program was killed");
            return {killed: killed, reported: Date.now()};
        }

        // Ann's call ended within 2 s of the word that Ben is gone, saying what her line says.
        function call_ends(when) {
            tryCompare(band(ann), "height", 0, 2000);
            tryCompare(harness.bridge.conversation, "chat_error", "ben went offline", 1000);
            console.log("the call ended " + (Date.now() - when.killed) + " ms after the kill, "
                        + (Date.now() - when.reported) + " ms after the backend's word");
        }

        function test_the_callers_program_killed_while_it_rings() {
            ann_and_bens_program();
            ben_calls_ann();
            harness.screenshot(ann, "killed-program-ringing");
            harness.program_screenshot("ben", "killed-program-ringing-ben");
            harness.kill_program("ben");
            const killed = Date.now();
            tryCompare(band(ann), "height", 0, backend_grace + 2000);
            console.log("Ann's window stopped ringing " + (Date.now() - killed) + " ms after ben's program was killed");
            verify(!shown(ann, "AcceptCallButton"));
            tryCompare(harness.bridge, "toast_text", "Missed call from ben", 5000);
        }

        function test_the_callers_program_killed_mid_call() {
            ann_and_bens_program();
            ben_calls_ann();
            press("AcceptCallButton");
            tryCompare(two.part(ann, "CallStatusLine"), "text", "Connected", 20000);
            call_ends(kill_ben());
        }

        // Ann's card rings first, so that she learns where ACCEPT is; she declines. Then she
        // calls Ben, his window rings, and he accepts where she would have.
        function test_the_callees_program_killed_mid_call() {
            ann_and_bens_program();
            ben_calls_ann();
            const accept = place(two.part(ann, "AcceptCallButton"));
            const accept_fill = harness.pixel(ann, accept.fill_x, accept.fill_y);
            press("DeclineCallButton");
            tryCompare(band(ann), "height", 0, 10000);
            tryVerify(() => two.part(ann, "CallButton"), 10000, "the header offers a call again");
            waitForRendering(ann.contentItem);
            mouseClick(two.part(ann, "CallButton"));
            tryVerify(() => shown(ann, "CancelCallButton"), 10000, "Ann calls ben");
            wait_for_bens_window(accept, accept_fill, 15000, "Ben's window rings");
            verify(harness.click_program("ben", accept.x, accept.y));
            tryCompare(two.part(ann, "CallStatusLine"), "text", "Connected", 20000);
            harness.screenshot(ann, "killed-program-connected");
            call_ends(kill_ben());
        }
    }
}
