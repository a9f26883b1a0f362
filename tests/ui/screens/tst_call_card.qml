import QtQuick
import QtTest
import Quorvane

// The call card on the real window, between two friends on clients of their own: a call that
// rings in, declined from the keyboard; and a call in progress with its switches, the peer
// volume strip and the hang-up. The calls are placed and answered through the backend's real
// routes by another device of the caller or the callee, so each client shows what the backend
// tells it.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "CallCard"
        when: windowShown

        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two(); }

        // `caller` rings `callee` in their direct conversation from another device of the caller;
        // gives the call's id. `callee_bridge` is the callee's client.
        function ring(caller, callee, callee_bridge) {
            two.open_direct();
            const titles = harness.row_values(callee_bridge.home.conversations, "title");
            const conversation = harness.row_values(callee_bridge.home.conversations, "id")[titles.indexOf(caller)];
            verify(conversation !== undefined, "the direct conversation is listed");
            const id = harness.backend_call(caller, "calls:startCall",
                                            {conversationId: conversation, calleeId: harness.user_id(callee),
                                             offerSdp: "offer"});
            verify(id !== "", "the backend places the call");
            return id;
        }

        function band(w) { return two.part(w, "CallBand"); }
        function shown(w, name) { return two.part(w, name) !== null && two.find(w.contentItem, name).active; }
        function button(w, name) { return two.part(w, name); }
        function labels(w) {
            const names = ["AcceptCallButton", "DeclineCallButton", "CancelCallButton", "MuteMicButton",
                           "MuteAllButton", "HangUpButton"];
            return names.filter(n => shown(w, n)).map(n => button(w, n).label);
        }
        function wait_labels(w, expected) {
            tryVerify(() => JSON.stringify(labels(w)) === JSON.stringify(expected), 10000,
                      "the card offers " + expected.join(", "));
        }

        function test_a_call_rings_in_and_is_declined_from_the_keyboard() {
            two.open(main_window, root, "ann", "ben");
            compare(band(two.second).height, 0);
            const id = ring("ann", "ben", harness.second_bridge);

            const ben = two.second;
            tryCompare(band(ben), "height", 56, 10000);
            wait_labels(ben, ["ACCEPT", "DECLINE"]);
            compare(two.part(ben, "CallStatusLabel").text, "INCOMING CALL");
            compare(two.part(ben, "CallStatusLine").text, "Incoming call from ann");
            tryVerify(() => Qt.colorEqual(two.part(ben, "CallAccentStrip").color, Theme.warning), 2000, "amber while it rings");
            verify(!shown(ben, "PeerVolumePanel"), "no volume strip before the call runs");
            waitForRendering(ben.contentItem);
            verify(two.find(ben.contentItem, "AcceptCallButton").x < two.find(ben.contentItem, "DeclineCallButton").x,
                   "ACCEPT comes first");
            harness.screenshot(ben, "call-card-incoming");
            // Ann's own client was not told of a call ringing in: her other device placed it.
            compare(band(two.first).height, 0);

            // The keyboard reaches both buttons, each by its name.
            const accept = button(ben, "AcceptCallButton"), decline = button(ben, "DeclineCallButton");
            compare(harness.accessible_text(accept, "name"), "ACCEPT");
            compare(harness.accessible_text(decline, "name"), "DECLINE");
            compare(harness.accessible_role(decline), 0x2B);  // a push button
            two.activate(ben);
            accept.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => accept.activeFocus);
            harness.key_click(ben, Qt.Key_Tab);
            tryVerify(() => decline.activeFocus, 5000, "Tab moves from ACCEPT to DECLINE");
            harness.key_click(ben, Qt.Key_Space);

            tryCompare(band(ben), "height", 0, 10000);
            compare(harness.requests_to("POST", "/calls/" + id + "/decline"), 1);
            compare(harness.second_bridge.call.call_present, false);
        }

        // The desktop notification of a call ringing in is taken back once it rings no more: it
        // is declined here, answered on the callee's other device, or cancelled by the caller.
        function test_the_incoming_call_notification_goes_with_the_ringing_data() {
            return [
                {tag: "declined here", end: (id) => button(two.second, "DeclineCallButton").activate()},
                {tag: "answered elsewhere",
                 end: (id) => harness.backend_call("ben", "calls:respond", {callId: id, accept: true, answerSdp: "answer"})},
                {tag: "cancelled by the caller", end: (id) => harness.backend_call("ann", "calls:endCall", {callId: id})},
            ];
        }
        function test_the_incoming_call_notification_goes_with_the_ringing(data) {
            two.open(main_window, root, "ann", "ben");
            const id = ring("ann", "ben", harness.second_bridge);
            wait_labels(two.second, ["ACCEPT", "DECLINE"]);
            tryVerify(() => harness.notification_tags().indexOf("call") >= 0, 10000, harness.notifications().join("\n"));
            verify(harness.notifications().indexOf("Incoming call: ann is calling you") >= 0, harness.notifications().join("\n"));
            compare(harness.withdrawn_notifications().length, 0, "nothing is taken back while it rings");
            data.end(id);
            tryCompare(harness.second_bridge.call, "call_present", data.tag === "answered elsewhere", 10000);
            tryVerify(() => harness.withdrawn_notifications().indexOf("call") >= 0, 10000, "the notification is taken back");
            compare(harness.withdrawn_notifications().length, 1);
        }

        function test_a_call_in_progress_mutes_sets_the_peer_volume_and_hangs_up() {
            // Ben's client is the first here: its settings file is the one the harness reads.
            two.open(main_window, root, "ben", "ann");
            const id = ring("ann", "ben", harness.bridge);
            const ben = two.first, b = harness.bridge;
            wait_labels(ben, ["ACCEPT", "DECLINE"]);
            // Answered on Ben's other device: this client shows the call running.
            harness.backend_call("ben", "calls:respond", {callId: id, accept: true, answerSdp: "answer"});
            wait_labels(ben, ["MUTE", "MUTE ALL", "HANG UP"]);
            tryCompare(band(ben), "height", 96, 10000);
            compare(two.part(ben, "CallStatusLabel").text, "IN CALL");
            compare(two.part(ben, "CallStatusLine").text, "On call with ann");
            tryVerify(() => Qt.colorEqual(two.part(ben, "CallAccentStrip").color, Theme.accent), 2000, "violet in a call");
            verify(shown(ben, "PeerVolumePanel"));
            compare(two.part(ben, "PeerVolumePercent").text, "100%");
            waitForRendering(ben.contentItem);
            harness.screenshot(ben, "call-card-in-call");

            // MUTE mutes the microphone: the card and the user panel both say so.
            mouseClick(button(ben, "MuteMicButton"));
            tryCompare(b.call, "call_mic_muted", true, 5000);
            compare(b.call.mic_muted, true);
            wait_labels(ben, ["UNMUTE", "MUTE ALL", "HANG UP"]);
            // MUTE ALL mutes the output too; again, both come back.
            mouseClick(button(ben, "MuteAllButton"));
            wait_labels(ben, ["UNMUTE", "UNMUTE ALL", "HANG UP"]);
            compare(b.call.deafened, true);
            mouseClick(button(ben, "MuteAllButton"));
            wait_labels(ben, ["MUTE", "MUTE ALL", "HANG UP"]);
            compare(b.call.mic_muted, false);
            compare(b.call.deafened, false);

            // The peer volume from the keyboard: a step up is committed and comes back as the
            // percentage; a run of steps down goes out ending with the last value. What the
            // state took is what the call area shows.
            const the_band = band(ben);
            compare(the_band.peer_volume_delay, 400);
            const sent = [];
            const spy = () => sent.push(b.call.all_users_volume.toFixed(2));
            b.call.all_users_volume_changed.connect(spy);
            const slider = two.part(ben, "PeerVolumeSlider");
            two.activate(ben);
            slider.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => slider.activeFocus);
            harness.key_click(ben, Qt.Key_Right);
            tryCompare(two.part(ben, "PeerVolumePercent"), "text", "105%", 5000);
            compare(b.call.all_users_volume.toFixed(2), "1.05");
            compare(sent, ["1.05"]);
            tryVerify(() => harness.data_file("settings.json").indexOf("\"*\"") >= 0, 5000, "the gain is saved");
            for (let i = 0; i < 5; ++i)
                harness.key_click(ben, Qt.Key_Left);
            tryCompare(two.part(ben, "PeerVolumePercent"), "text", "80%", 5000);
            compare(sent[sent.length - 1], "0.80");
            b.call.all_users_volume_changed.disconnect(spy);

            mouseClick(button(ben, "HangUpButton"));
            tryCompare(band(ben), "height", 0, 10000);
            compare(harness.requests_to("POST", "/calls/" + id + "/end"), 1);
        }
    }
}
