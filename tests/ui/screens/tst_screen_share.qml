import QtQuick
import QtTest
import Quorvane

// The screen-share picker on the real window, in a call that Ben answered on another device of
// his (so this client runs no session of its own): SHARE SCREEN opens the picker, which lists
// what this display offers; the system-audio switch goes through the state; the keyboard
// reaches every control by its name; a pick with no session to share closes the picker and
// shares nothing; Escape and the button close it again.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ScreenShare"
        when: windowShown

        property TwoClients two: TwoClients { test: test }

        property string board: ""

        // A private X desktop with one window of a known pattern: what the picker lists.
        function initTestCase() {
            verify(harness.start_x_desktop() !== "", "Xvfb runs");
            board = harness.show_pattern_window("Design board", 40, 40, 320, 200);
            verify(board.startsWith("window:0x"), board);
        }
        function init() { harness.restart_two(); }

        function shown(w, name) {
            const loader = two.find(w.contentItem, name);
            return loader !== null && loader.active;
        }

        // Ben is in a running call with Ann: placed by her, answered on his other device.
        function in_call() {
            two.open(main_window, root, "ben", "ann");
            two.open_direct();
            const titles = harness.row_values(harness.bridge.home.conversations, "title");
            const conversation = harness.row_values(harness.bridge.home.conversations, "id")[titles.indexOf("ann")];
            const id = harness.backend_call("ann", "calls:startCall",
                                            {conversationId: conversation, calleeId: harness.user_id("ben"),
                                             offerSdp: "offer"});
            verify(id !== "", "the backend places the call");
            harness.backend_call("ben", "calls:respond", {callId: id, accept: true, answerSdp: "answer"});
            tryVerify(() => shown(two.first, "ShareScreenButton"), 10000, "the running call offers SHARE SCREEN");
            // The band clips what it holds: click once it is open.
            tryCompare(two.part(two.first, "CallBand"), "height", 96, 5000);
            waitForRendering(two.first.contentItem);
            return two.first;
        }

        function press(w, item) {
            two.activate(w);
            item.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => item.activeFocus, 5000);
            harness.key_click(w, Qt.Key_Space);
        }

        function test_the_picker_lists_this_displays_sources_and_switches_system_audio() {
            const ben = in_call(), b = harness.bridge;
            const share = two.part(ben, "ShareScreenButton");
            compare(share.label, "SHARE SCREEN");
            compare(harness.accessible_text(share, "name"), "SHARE SCREEN");
            press(ben, share);
            tryVerify(() => shown(ben, "ScreenSharePicker"), 10000, "the picker opens");
            tryCompare(two.part(two.first, "CallBand"), "height", 56 + 40 + 260, 5000);
            const picker = two.part(ben, "ScreenSharePicker");
            compare(two.find(picker, "ShareTitle").text, "SHARE YOUR SCREEN");

            // The listing of this desktop arrives: its screens first, then the window, each by
            // an id of its own.
            tryVerify(() => b.call.share_sources.rowCount() > 0, 15000, "the sources are listed");
            const ids = harness.row_values(b.call.share_sources, "id");
            const labels = harness.row_values(b.call.share_sources, "label");
            verify(ids[0].startsWith("monitor:"), ids[0]);
            verify(labels[0].endsWith(" \u2014 entire screen"), labels[0]);
            compare(ids[ids.length - 1], board);
            compare(labels[labels.length - 1], "Design board \u2014 app window");
            tryVerify(() => two.find_all(picker, "ShareSourceTile").length === ids.length, 5000);
            verify(!two.part(ben, "LoadingSourcesText"), "no loading line with rows");
            waitForRendering(ben.contentItem);
            harness.screenshot(ben, "screen-share-picker");

            // The switch starts off, says where the sound comes from, and each press goes
            // through the state and back.
            const toggle = two.find(picker, "SystemAudioToggle");
            compare(toggle.label, "SYSTEM AUDIO: OFF");
            compare(b.call.call_share_system_audio, false);
            compare(two.find(picker, "SystemAudioHint").text, "Shares what this computer plays, taken from your speakers\u2019 monitor.");
            press(ben, toggle);
            tryCompare(toggle, "label", "SYSTEM AUDIO: ON", 5000);
            compare(harness.accessible_text(toggle, "name"), "SYSTEM AUDIO: ON");
            // Tab goes on from the switch to the first row.
            harness.key_click(ben, Qt.Key_Tab);
            const first_row = two.find_all(picker, "ShareSourceTile")[0];
            tryVerify(() => first_row.activeFocus, 5000, "Tab reaches the first row");
            compare(harness.accessible_text(first_row, "name"), labels[0]);
            mouseClick(toggle);
            tryCompare(toggle, "label", "SYSTEM AUDIO: OFF", 5000);

            // The share button closes it again, without a new listing.
            mouseClick(share);
            tryVerify(() => !shown(ben, "ScreenSharePicker"), 5000, "the button closes the picker");
            tryCompare(two.part(two.first, "CallBand"), "height", 96, 5000);
        }

        function test_a_pick_without_a_session_closes_the_picker_and_shares_nothing() {
            const ben = in_call(), b = harness.bridge;
            mouseClick(two.part(ben, "ShareScreenButton"));
            tryVerify(() => shown(ben, "ScreenSharePicker"), 10000);
            const picker = two.part(ben, "ScreenSharePicker");
            tryVerify(() => two.find_all(picker, "ShareSourceTile").length > 0, 15000, "the sources are listed");
            waitForRendering(ben.contentItem);
            press(ben, two.find_all(picker, "ShareSourceTile")[0]);
            tryVerify(() => !shown(ben, "ScreenSharePicker"), 5000, "the pick closes the picker");
            // The session that would share runs on Ben's other device, not here.
            compare(b.call.call_screen_sharing, false);
            compare(two.part(ben, "ShareScreenButton").label, "SHARE SCREEN");

            // Escape closes a picker opened again; the rows listed before show at once.
            mouseClick(two.part(ben, "ShareScreenButton"));
            tryVerify(() => shown(ben, "ScreenSharePicker"), 10000);
            verify(two.find_all(two.part(ben, "ScreenSharePicker"), "ShareSourceTile").length > 0);
            two.activate(ben);
            harness.key_click(ben, Qt.Key_Escape);
            tryVerify(() => !shown(ben, "ScreenSharePicker"), 5000, "Escape closes the picker");
        }
    }
}
