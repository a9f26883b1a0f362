import QtQuick
import QtTest
import Quorvane
import "../screens"

// A real screen share between two windows: Ann, in a call with Ben, picks a window of a known
// pattern on a private X desktop; Ben's window shows it live (its colours where the pattern has
// them), enlarges and shrinks it and mutes its sound, which Ann is told of; Ann stops sharing,
// shares again, and Ben's hang-up ends the share with the call.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ScreenShareRoad"
        when: windowShown

        property TwoClients two: TwoClients { test: test }
        property string board: ""

        function initTestCase() {
            verify(harness.start_x_desktop() !== "", "Xvfb runs");
            board = harness.show_pattern_window("Design board", 40, 30, 320, 200);
            verify(board.startsWith("window:0x"), board);
        }
        function init() { harness.restart_two(); }

        function band(w) { return two.part(w, "CallBand"); }
        function shown(w, name) {
            const loader = two.find(w.contentItem, name);
            return loader !== null && loader.active;
        }
        function press(w, item) {
            verify(item, "the control is there");
            two.activate(w);
            item.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => item.activeFocus, 5000);
            harness.key_click(w, Qt.Key_Space);
        }

        // Ann calls Ben from their direct conversation and Ben answers: both connect.
        function connected_call() {
            two.open(main_window, root, "ann", "ben");
            two.open_direct();
            const ann = two.first, ben = two.second;
            waitForRendering(ann.contentItem);
            mouseClick(two.part(ann, "CallButton"));
            tryVerify(() => shown(ben, "AcceptCallButton"), 15000, "Ben's window rings");
            waitForRendering(ben.contentItem);
            press(ben, two.part(ben, "AcceptCallButton"));
            tryCompare(two.part(ann, "CallStatusLine"), "text", "Connected", 20000);
            tryCompare(two.part(ben, "CallStatusLine"), "text", "Connected", 20000);
            tryCompare(band(ann), "height", 96, 5000);
        }

        // Ann picks the pattern window in her picker.
        function share_board() {
            const ann = two.first, a = harness.bridge;
            press(ann, two.part(ann, "ShareScreenButton"));
            tryVerify(() => shown(ann, "ScreenSharePicker"), 10000, "Ann's picker opens");
            tryVerify(() => harness.row_values(a.call.share_sources, "id").indexOf(board) >= 0, 15000, "the window is listed");
            const picker = two.part(ann, "ScreenSharePicker");
            const index = harness.row_values(a.call.share_sources, "id").indexOf(board);
            tryVerify(() => two.find_all(picker, "ShareSourceTile").length > index, 5000);
            const tile = two.find_all(picker, "ShareSourceTile")[index];
            compare(tile.label, "Design board \u2014 app window");
            press(ann, tile);
            tryVerify(() => !shown(ann, "ScreenSharePicker"), 5000, "the pick closes the picker");
            // Sharing shows once the capture runs.
            tryCompare(two.part(ann, "ShareScreenButton"), "label", "STOP SHARING", 15000);
        }

        function test_the_peer_sees_the_shared_window_until_it_stops_and_a_hang_up_ends_it() {
            connected_call();
            const ann = two.first, ben = two.second, b = harness.second_bridge;
            share_board();
            // Ann's strip shows the share's statistics.
            tryVerify(() => harness.bridge.call.call_stats_text.indexOf(" fps \u00B7 ") > 0, 10000, "Ann sees her share's statistics");

            // Ben sees the window live, under "ann's window", at the tile's first size.
            tryVerify(() => shown(ben, "LiveStreamTile"), 15000, "Ben's window shows the stream");
            const tile = two.part(ben, "LiveStreamTile");
            tryCompare(two.find(tile, "LiveStreamCaption"), "text", "ann's window", 5000);
            tryCompare(tile, "height", 300, 5000);
            const image = two.find(tile, "LiveStreamImage");
            const pattern_shown = () => {
                if (image.status !== Image.Ready || image.paintedWidth <= 0) return false;
                const at = image.mapToItem(null, (image.width - image.paintedWidth) / 2, (image.height - image.paintedHeight) / 2);
                return harness.shows_pattern(ben, Math.round(at.x), Math.round(at.y),
                                             Math.floor(image.paintedWidth), Math.floor(image.paintedHeight));
            };
            tryVerify(pattern_shown, 15000, "the tile shows the pattern of Ann's window");
            // The window keeps its shape: 320 × 200 into the tile's picture box.
            compare(image.paintedHeight, 240);
            fuzzyCompare(image.paintedWidth, 240 * 320 / 200, 2);
            tryVerify(() => b.call.call_stats_text.indexOf(" fps \u00B7 ") > 0, 10000, "Ben sees the stream's statistics");
            waitForRendering(ben.contentItem);
            harness.screenshot(ben, "screen-share-live");

            // Enlarged and shrunk again from the keyboard. At the window's first size the tile
            // takes the message list's room and no more: the rail and the composer stay in.
            compare(ben.width, 1180);
            compare(ben.height, 760);
            const enlarge = two.find(tile, "EnlargeStreamButton");
            compare(harness.accessible_text(enlarge, "name"), "ENLARGE");
            press(ben, enlarge);
            tryCompare(enlarge, "label", "SHRINK", 5000);
            tryVerify(() => !tile.resizing && band(ben).height === band(ben).open_height, 5000, "the tile settles");
            const top_of = (name) => { const part = two.part(ben, name); return part.mapToItem(null, 0, 0).y; };
            const composer = two.part(ben, "ComposerBox");
            // The chat area's own parts (the composer's lines) may still be moving in.
            tryVerify(() => top_of("ComposerBox") + composer.height <= ben.height, 5000, "the composer stays in the window");
            verify(top_of("ServerRail") <= top_of("ComposerBox"), "the rail stays in the window");
            verify(tile.height > 300, "the tile grew: " + tile.height);
            compare(two.part(ben, "MessageListArea").height, 50);
            tryVerify(pattern_shown, 5000, "the enlarged tile still shows the window");
            waitForRendering(ben.contentItem);
            harness.screenshot(ben, "screen-share-enlarged");
            press(ben, enlarge);
            tryCompare(tile, "height", 300, 5000);
            compare(enlarge.label, "ENLARGE");

            // Ben mutes the stream's sound: Ann is told, and her own switch stays as she left it.
            tryVerify(() => shown(ben, "MuteStreamButton"), 5000, "MUTE STREAM comes with the stream");
            press(ben, two.part(ben, "MuteStreamButton"));
            tryCompare(two.part(ben, "MuteStreamButton"), "label", "UNMUTE STREAM", 5000);
            tryCompare(harness.bridge.conversation, "chat_error", "Peer muted your stream audio", 10000);
            compare(harness.bridge.call.call_share_system_audio, false);

            // Ann stops: Ben's tile goes.
            press(ann, two.part(ann, "ShareScreenButton"));
            tryCompare(two.part(ann, "ShareScreenButton"), "label", "SHARE SCREEN", 5000);
            tryVerify(() => !shown(ben, "LiveStreamTile"), 10000, "Ben's tile goes with the stream");
            verify(!shown(ben, "MuteStreamButton"));

            // Ann shares again; Ben hangs up: the call ends and takes the share with it.
            share_board();
            tryVerify(() => shown(ben, "LiveStreamTile"), 15000, "the second share reaches Ben");
            press(ben, two.part(ben, "HangUpButton"));
            tryCompare(band(ben), "height", 0, 10000);
            tryCompare(band(ann), "height", 0, 15000);
            compare(harness.bridge.call.call_present, false);
            compare(b.call.live_stream_visible, false);
        }
    }
}
