import QtQuick
import QtTest
import Quorvane
import "../screens"

// A real call between two windows: Ann calls Ben from their direct conversation's header, Ben's
// window rings, and Ben declines, or accepts and both connect over loopback with the sound
// server's devices, until one hangs up. A call that ends unanswered says so on both sides.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "CallRoad"
        when: windowShown

        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two(); }

        function band(w) { return two.part(w, "CallBand"); }
        function shown(w, name) {
            const loader = two.find(w.contentItem, name);
            return loader !== null && loader.active;
        }

        // The user of `w` presses the card's button `name` from the keyboard.
        function press(w, name) {
            const button = two.part(w, name);
            verify(button, name + " is on the card");
            two.activate(w);
            button.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => button.activeFocus, 5000, name + " takes the keyboard");
            harness.key_click(w, Qt.Key_Space);
        }

        // Ann presses Call in the header of their direct conversation; both cards show the call.
        function call_ben() {
            two.open(main_window, root, "ann", "ben");
            two.open_direct();
            ring_ben();
        }
        // The same in the conversation the windows have open.
        function ring_ben() {
            tryVerify(() => two.part(two.first, "CallButton"), 10000, "the header offers a call");
            const call = two.part(two.first, "CallButton");
            waitForRendering(two.first.contentItem);
            mouseClick(call);
            const ann = two.first, ben = two.second;
            tryVerify(() => shown(ann, "CancelCallButton"), 10000, "Ann's card offers CANCEL");
            compare(two.part(ann, "CallStatusLabel").text, "OUTGOING CALL");
            compare(two.part(ann, "CallStatusLine").text, "Calling ben\u2026");
            verify(!two.part(ann, "CallButton"), "no second call from the header");
            tryVerify(() => shown(ben, "AcceptCallButton"), 15000, "Ben's window rings");
            compare(two.part(ben, "CallStatusLine").text, "Incoming call from ann");
            // The buttons that just appeared are placed at the next frame: click after it.
            waitForRendering(ben.contentItem);
            waitForRendering(ann.contentItem);
            harness.screenshot(ann, "call-road-outgoing");
        }

        // The toast the window shows now, "" when none.
        function toast(w) {
            const t = two.find(w.contentItem, "ToastText");
            return t !== null && t.visible ? t.text : "";
        }

        function test_ben_declines() {
            call_ben();
            press(two.second, "DeclineCallButton");
            tryCompare(band(two.second), "height", 0, 10000);
            // Ann's session learns of the decline and ends: her card closes, and her conversation
            // says why.
            tryCompare(band(two.first), "height", 0, 15000);
            tryCompare(harness.bridge.conversation, "chat_error", "Call declined", 5000);
            // Ben declined it himself: no missed call.
            verify(harness.second_bridge.toast_text.indexOf("Missed call") < 0, harness.second_bridge.toast_text);
            // The line is that call's: Ann's next call clears it.
            tryVerify(() => two.part(two.first, "CallButton"), 5000, "the header offers a call again");
            waitForRendering(two.first.contentItem);
            mouseClick(two.part(two.first, "CallButton"));
            tryVerify(() => band(two.first).height > 0, 10000, "Ann calls again");
            compare(harness.bridge.conversation.chat_error, "");
        }

        // Nobody answers: after the shipped 25 s Ann's call ends in "No answer" (the transport's
        // detail goes to the log), and Ben's window tells him whose call he missed.
        function test_nobody_answers() {
            call_ben();
            tryCompare(harness.bridge.conversation, "chat_error", "No answer", 35000);
            tryCompare(band(two.first), "height", 0, 5000);
            tryCompare(band(two.second), "height", 0, 10000);
            tryCompare(harness.second_bridge, "toast_text", "Missed call from ann", 5000);
            tryVerify(() => toast(two.second) === "Missed call from ann", 5000, "Ben's window shows the missed call");
        }

        function test_ben_accepts_both_connect_and_ben_hangs_up() {
            call_ben();
            const ann = two.first, ben = two.second;
            press(ben, "AcceptCallButton");
            tryVerify(() => shown(ben, "HangUpButton") && shown(ann, "HangUpButton"), 20000, "both show the running call");
            tryCompare(two.part(ann, "CallStatusLine"), "text", "Connected", 20000);
            tryCompare(two.part(ben, "CallStatusLine"), "text", "Connected", 20000);
            verify(shown(ann, "PeerVolumePanel") && shown(ben, "PeerVolumePanel"));
            waitForRendering(ben.contentItem);
            harness.screenshot(ben, "call-road-connected");

            // The backend tells Ann's session that Ben hung up: her card closes too.
            press(ben, "HangUpButton");
            tryCompare(band(ben), "height", 0, 10000);
            tryCompare(band(ann), "height", 0, 15000);
            compare(harness.bridge.conversation.chat_error, "");
        }

        // Ann calls, Ben accepts, and both show the running call.
        function connect_ben() {
            call_ben();
            press(two.second, "AcceptCallButton");
            tryCompare(two.part(two.first, "CallStatusLine"), "text", "Connected", 20000);
            tryCompare(two.part(two.second, "CallStatusLine"), "text", "Connected", 20000);
        }

        // With the backend gone a hang-up still reaches the other side, over the call's own
        // connection: the other window's call ends as at a hang-up, without a word of lost
        // contact or of the friend gone, and it stays ended once the backend is back.
        function test_a_hang_up_with_the_backend_gone_data() {
            return [{tag: "Ben, who answered, hangs up", ben_leaves: true},
                    {tag: "Ann, who called, hangs up", ben_leaves: false}];
        }
        function test_a_hang_up_with_the_backend_gone(data) {
            connect_ben();
            harness.backend_away();
            tryCompare(harness.bridge, "connection_status", "Reconnecting\u2026", 20000);
            tryCompare(harness.second_bridge, "connection_status", "Reconnecting\u2026", 20000);
            const leaving = data.ben_leaves ? two.second : two.first;
            const staying = data.ben_leaves ? two.first : two.second;
            const stays = data.ben_leaves ? harness.bridge : harness.second_bridge;
            press(leaving, "HangUpButton");
            tryCompare(band(leaving), "height", 0, 10000);
            tryCompare(band(staying), "height", 0, 20000);
            compare(stays.conversation.chat_error, "");

            harness.backend_back();
            tryCompare(stays, "connection_status", "Connected to server", 45000);
            tryCompare(band(staying), "height", 0, 1000);
            compare(stays.conversation.chat_error, "");
        }

        // Ben steps to Invisible mid-call: a presence word alone ends no call, so it goes on on
        // both sides; hung up, and Ben still Invisible with the live link up, Ann's Call rings him.
        function test_invisible_mid_call_ends_nothing_and_leaves_ben_callable() {
            harness.restart_two_linked();
            two.open(main_window, root, "ann", "ben");
            two.open_direct();
            const a = harness.bridge, b = harness.second_bridge;
            tryVerify(() => a.conversation.chat_link_ready && b.conversation.chat_link_ready, 60000,
                      "the live link comes up: " + a.conversation.chat_error);
            ring_ben();
            const ann = two.first, ben = two.second;
            press(ben, "AcceptCallButton");
            tryCompare(two.part(ann, "CallStatusLine"), "text", "Connected", 20000);
            tryCompare(two.part(ben, "CallStatusLine"), "text", "Connected", 20000);
            // Each step is seen by Ann before the next, so the backend takes them in order.
            for (const own of ["Idle", "Do not disturb", "Invisible"]) {
                b.user_settings.step_presence_status();
                tryCompare(b.user_settings, "own_presence_label", own, 5000);
            }
            tryVerify(() => harness.row_values(a.home.friends, "online").join() === "false", 15000,
                      "Ann's list reads ben offline");
            // Past the time the offline word took to end the call before, both still run it.
            wait(5000);
            for (const w of [ann, ben]) {
                verify(band(w).height > 0, "the call goes on");
                compare(two.part(w, "CallStatusLine").text, "Connected");
            }
            compare(a.conversation.chat_error, "");
            compare(b.conversation.chat_error, "");

            press(ann, "HangUpButton");
            tryCompare(band(ann), "height", 0, 10000);
            tryCompare(band(ben), "height", 0, 15000);
            verify(a.conversation.chat_link_ready, "the live link is still up");
            compare(b.user_settings.own_presence_label, "Invisible");
            ring_ben();
            compare(a.conversation.chat_error, "");
        }

        // The realtime socket stops carrying anything, as behind a proxy that stops forwarding:
        // each client says so within 30 s (its keepalive's answer never comes) and reconnects,
        // and the call, whose media goes peer to peer, is not ended for it.
        function test_a_cut_server_link_is_said_and_ends_no_call() {
            connect_ben();
            harness.backend_silent(true);
            const cut = Date.now();
            tryCompare(harness.bridge, "connection_status", "Reconnecting\u2026", 30000);
            tryCompare(harness.second_bridge, "connection_status", "Reconnecting\u2026", 30000);
            console.log("the cut was said " + (Date.now() - cut) + " ms after it");
            for (const w of [two.first, two.second]) {
                verify(band(w).height > 0, "the call goes on");
                compare(two.part(w, "CallStatusLine").text, "Connected");
            }
            harness.backend_silent(false);
            tryCompare(harness.bridge, "connection_status", "Connected to server", 45000);
            tryCompare(harness.second_bridge, "connection_status", "Connected to server", 45000);
            for (const w of [two.first, two.second]) {
                verify(band(w).height > 0, "the call goes on");
                compare(two.part(w, "CallStatusLine").text, "Connected");
            }
            press(two.second, "HangUpButton");
            tryCompare(band(two.first), "height", 0, 15000);
            compare(harness.bridge.conversation.chat_error, "");
        }

        // Ben presses Call in his window's header; Ann's window rings.
        function ben_calls_ann() {
            two.open(main_window, root, "ann", "ben");
            two.open_direct();
            tryVerify(() => two.part(two.second, "CallButton"), 5000, "Ben's header offers a call");
            press(two.second, "CallButton");
            tryVerify(() => shown(two.first, "AcceptCallButton"), 15000, "Ann's window rings");
            waitForRendering(two.first.contentItem);
        }

        // A program that dies sends no hang-up: its socket only closes. Within the backend's
        // offline grace the other side's call ends, both ways, and says what the line above it
        // says of the peer.
        function test_the_callees_program_dies_mid_call() {
            call_ben();
            const ann = two.first, ben = two.second;
            press(ben, "AcceptCallButton");
            tryCompare(two.part(ann, "CallStatusLine"), "text", "Connected", 20000);
            harness.kill_second();
            tryCompare(band(ann), "height", 0, 9000);
            tryCompare(harness.bridge.conversation, "chat_error", "ben went offline", 9000);
            // Ben is back, on his phone: he did not go, the call's connection did, and the line
            // says so until the next call.
            harness.backend_call("ben", "presence:heartbeat", {});
            tryCompare(harness.bridge.conversation, "chat_error", "The call ended: ben's connection dropped", 9000);
        }

        // Ann's call rings at Ben's when his program dies: the line says he went, until the
        // backend says he is back.
        function test_the_callees_program_dies_while_it_rings() {
            call_ben();
            harness.kill_second();
            tryCompare(band(two.first), "height", 0, 15000);
            tryCompare(harness.bridge.conversation, "chat_error", "ben went offline", 9000);
            harness.backend_call("ben", "presence:heartbeat", {});
            tryCompare(harness.bridge.conversation, "chat_error", "", 9000);
        }

        function test_the_callers_program_dies_mid_call() {
            ben_calls_ann();
            press(two.first, "AcceptCallButton");
            tryCompare(two.part(two.first, "CallStatusLine"), "text", "Connected", 20000);
            harness.kill_second();
            tryCompare(band(two.first), "height", 0, 9000);
            tryCompare(harness.bridge.conversation, "chat_error", "ben went offline", 9000);
        }

        function test_the_callers_program_dies_while_it_rings() {
            ben_calls_ann();
            harness.kill_second();
            tryCompare(band(two.first), "height", 0, 9000);
            tryCompare(harness.bridge, "toast_text", "Missed call from ben", 5000);
        }

        function test_ann_cancels_before_ben_answers() {
            call_ben();
            press(two.first, "CancelCallButton");
            tryCompare(band(two.first), "height", 0, 10000);
            // Ben's window rang (call_ben waits for it), so the backend holds the call and Ann's
            // session named it: her cancel ends it there, and Ben stops ringing: a missed call.
            tryCompare(band(two.second), "height", 0, 10000);
            tryCompare(harness.second_bridge, "toast_text", "Missed call from ann", 5000);
            compare(harness.bridge.conversation.chat_error, "");
        }

        function test_ann_cancels_before_the_backend_answers_her_call() {
            // The backend rings Ben at once but answers Ann's request only six seconds later.
            harness.hold("POST", "/calls", 6000);
            call_ben();
            press(two.first, "CancelCallButton");
            tryCompare(band(two.first), "height", 0, 10000);
            // Nothing on Ann's side knew the call when she cancelled: the late reply names it,
            // it is ended at the backend, and Ben stops ringing.
            tryCompare(band(two.second), "height", 0, 20000);
            compare(harness.bridge.conversation.chat_error, "");
        }
    }
}
