import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane
import QuorvaneStandIns

// The screen share's parts on their own: the picker with its switch and rows, the peer's live
// stream tile, and what the call band shows of them. The road through the state is tested with
// the window (tests/ui/screens, tests/ui/calls).
Item {
    id: root
    width: 1000
    height: 900

    Component { id: picker_c; ScreenSharePicker { width: 800 } }
    Component { id: tile_c; LiveStreamTile { width: 800 } }
    Component { id: band_c; CallBand { width: 1000 } }
    Component { id: call_c; CallStandIn { call_present: true } }
    Component { id: call_spy_c; CallSpy {} }
    Component { id: list_c; ListModel {} }
    Component { id: spy_c; SignalSpy {} }

    function model_of(rows) {
        const m = list_c.createObject(root);
        for (const r of rows) m.append(r);
        return m;
    }
    function rows(n, label) {
        const out = [];
        for (let i = 0; i < n; ++i) out.push({id: "window:0x" + i, label: (label || "Window ") + i + " \u2014 app window"});
        return out;
    }

    TestCase {
        name: "ShareParts"
        when: windowShown

        function spy(target, signal) { return createTemporaryObject(spy_c, root, {target: target, signalName: signal}); }
        //! Counts the calls of the callback `name` of a stand-in area.
        function calls(area, name) { return createTemporaryObject(call_spy_c, root, {area: area, name: name}); }
        //! A call band on a stand-in call area of `values`.
        function band_with(values) {
            const call = createTemporaryObject(call_c, root, values);
            return createTemporaryObject(band_c, root, {call: call});
        }
        function tiles(picker) { return Tree.find_all(picker, "ShareSourceTile"); }

        function test_without_rows_the_picker_says_it_is_loading_data() {
            return [{tag: "no model", sources: null}, {tag: "empty model", sources: "empty"}];
        }
        function test_without_rows_the_picker_says_it_is_loading(data) {
            const picker = createTemporaryObject(picker_c, root,
                                                 {sources: data.sources === "empty" ? model_of([]) : null});
            compare(picker.height, 260);
            const loading = Tree.loaded(picker, "LoadingSourcesLine");
            verify(loading, "the loading line shows");
            compare(loading.text, "Loading sources\u2026");
            compare(loading.Accessible.name, "Loading sources\u2026");
            compare(tiles(picker).length, 0);
            // The empty list takes the rest of the panel.
            const list = Tree.find(picker, "ShareSourceList");
            compare(list.y + list.height, 260 - 12);
            verify(list.height >= 50);
        }

        function test_rows_replace_the_loading_line_and_scroll_when_they_do_not_fit() {
            const model = model_of([]);
            const picker = createTemporaryObject(picker_c, root, {sources: model});
            const list = Tree.find(picker, "ShareSourceList");
            const empty_y = list.y;
            const loading_height = Tree.loaded(picker, "LoadingSourcesLine").height;
            model.append(rows(1));
            verify(!Tree.loaded(picker, "LoadingSourcesLine"), "no loading line with a row");
            tryCompare(list, "y", empty_y - loading_height - 8);
            waitForRendering(picker);
            const first = tiles(picker)[0];
            compare(first.height, 30);
            compare(first.y, 0);
            compare(first.width, list.width);
            verify(list.contentHeight <= list.height, "one row fits");

            model.append(rows(9));
            waitForRendering(picker);
            compare(list.contentHeight, 10 * 30 + 9 * 2);
            verify(list.contentHeight > list.height, "ten rows scroll");
        }

        function test_a_row_hands_its_id_on_unchanged_by_pointer_and_keyboard() {
            // Two windows of one title are still two rows, each with its own id.
            const picker = createTemporaryObject(picker_c, root, {sources: model_of([
                {id: "window:0x3a00007", label: "Editor \u2014 app window"},
                {id: "window:0x3a0001c", label: "Editor \u2014 app window"}])});
            const picked = spy(picker, "source_picked");
            waitForRendering(picker);
            const both = tiles(picker);
            mouseClick(both[1]);
            compare(picked.count, 1);
            compare(picked.signalArguments[0][0], "window:0x3a0001c");

            compare(both[0].Accessible.role, Accessible.Button);
            compare(both[0].Accessible.name, "Editor \u2014 app window");
            both[0].forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            compare(picked.count, 2);
            compare(picked.signalArguments[1][0], "window:0x3a00007");
            // Tab goes on to the next row.
            keyClick(Qt.Key_Tab);
            verify(both[1].activeFocus);
        }

        function test_a_row_reached_from_the_keyboard_is_scrolled_into_view() {
            const picker = createTemporaryObject(picker_c, root, {sources: model_of(rows(12))});
            const list = Tree.find(picker, "ShareSourceList");
            waitForRendering(picker);
            compare(list.contentY, 0);
            Tree.find(picker, "SystemAudioToggle").forceActiveFocus(Qt.TabFocusReason);
            for (let i = 0; i < 12; ++i)
                keyClick(Qt.Key_Tab);
            const focused = tiles(picker).filter(t => t.activeFocus);
            compare(focused.length, 1);
            compare(focused[0].source_id, "window:0x11");
            // The last row lies wholly inside the list.
            tryVerify(() => focused[0].y + focused[0].height <= list.contentY + list.height + 0.5);
            verify(focused[0].y >= list.contentY);
        }

        function test_a_long_label_is_cut_before_the_chevron() {
            const long_label = "A window whose title goes on and on ".repeat(8) + "\u2014 app window";
            const picker = createTemporaryObject(picker_c, root, {sources: model_of([{id: "window:0x1", label: long_label}])});
            waitForRendering(picker);
            const tile = tiles(picker)[0];
            const title = Tree.find(tile, "ShareSourceTitle");
            const chevron = Tree.find(tile, "ShareSourceChevron");
            verify(title.truncated, "the title is elided");
            compare(title.x, 12);
            verify(title.x + title.width <= chevron.x);
            compare(chevron.x + chevron.width, tile.width - 10);
            // The chevron and the accent bar show while the pointer is over the row.
            compare(chevron.opacity, 0);
            mouseMove(tile, 40, 15);
            tryCompare(chevron, "opacity", 1);
            tryCompare(Tree.find(tile, "ShareSourceAccentBar"), "opacity", 1);
            tryVerify(() => Qt.colorEqual(title.color, Theme.accent));
        }

        function test_the_system_audio_switch_data() {
            return [{tag: "on", on: true, text: "SYSTEM AUDIO: ON", dot: Theme.accent},
                    {tag: "off", on: false, text: "SYSTEM AUDIO: OFF", dot: Theme.switch_off}];
        }
        function test_the_system_audio_switch(data) {
            const picker = createTemporaryObject(picker_c, root, {system_audio_on: data.on});
            const toggle = Tree.find(picker, "SystemAudioToggle");
            compare(toggle.label, data.text);
            compare(toggle.Accessible.name, data.text);
            verify(Qt.colorEqual(Tree.find(toggle, "CallCardButtonDot").color, data.dot));
            // A press only asks: the label follows the state's value, not the click.
            const toggled = spy(picker, "toggle_system_audio");
            mouseClick(toggle);
            toggle.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            compare(toggled.count, 2);
            compare(toggle.label, data.text);
            // The hint sits beside it.
            const hint = Tree.find(picker, "SystemAudioHint");
            compare(hint.x, toggle.width + 8);
        }

        function test_a_narrow_picker_wraps_its_texts_and_keeps_the_list() {
            const picker = createTemporaryObject(picker_c, root, {width: 200, sources: model_of(rows(3))});
            const hint = Tree.find(picker, "SystemAudioHint");
            verify(hint.lineCount > 1, "the hint wraps");
            verify(Tree.find(picker, "ShareExplanation").lineCount > 1, "the explanation wraps");
            verify(hint.parent.height > 30, "the switch row grows with the hint");
            const list = Tree.find(picker, "ShareSourceList");
            compare(list.height, 50);
            compare(list.width, 200 - 24);
        }

        function test_the_stream_tile_grows_and_shrinks() {
            const tile = createTemporaryObject(tile_c, root, {live_stream_title: "Bob's screen"});
            const button = Tree.find(tile, "EnlargeStreamButton");
            compare(tile.height, 300);
            compare(button.label, "ENLARGE");
            compare(Tree.find(tile, "LiveStreamCaption").text, "Bob's screen");
            compare(Tree.find(tile, "LiveStreamFrame").height, 242);
            const narrow = button.width;

            tile.live_stream_enlarged = true;
            compare(button.label, "SHRINK");  // at once
            tryCompare(tile, "height", 700);  // animated
            compare(Tree.find(tile, "LiveStreamFrame").height, 642);
            // The button keeps to the right edge and follows its label; the caption gives way.
            compare(button.x + button.width, tile.width - 20);
            verify(button.width !== narrow);

            const clicks = spy(tile, "enlarge_clicked");
            mouseClick(button);
            button.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            compare(clicks.count, 2);
            compare(button.Accessible.name, "SHRINK");
        }

        function test_a_long_peer_name_is_cut_and_the_picture_is_letterboxed() {
            const tile = createTemporaryObject(tile_c, root, {
                live_stream_title: "A very long display name that does not fit ".repeat(6) + "'s screen",
                live_stream_frame: Qt.resolvedUrl("wide_photo.png")});
            const caption = Tree.find(tile, "LiveStreamCaption");
            const button = Tree.find(tile, "EnlargeStreamButton");
            verify(caption.truncated);
            verify(caption.x + caption.width <= button.x - 8);
            const image = Tree.find(tile, "LiveStreamImage");
            tryCompare(image, "status", Image.Ready);
            // 16 × 8 into (800 − 22) × 240: as tall as the box, as wide as its shape allows.
            compare(image.width, 800 - 22);
            compare(image.height, 240);
            compare(image.paintedHeight, 240);
            compare(image.paintedWidth, 480);
        }

        function test_the_band_offers_the_share_controls_of_the_call() {
            const band = band_with({call_connected: true});
            const call = band.call;
            const opens = calls(call, "toggle_screen_share_picker"), stops = calls(call, "stop_sharing");
            const share = () => Tree.loaded(band, "ShareScreenButton");
            compare(share().label, "SHARE SCREEN");
            verify(!Tree.loaded(band, "MuteStreamButton"), "no stream, no stream button");
            verify(!Tree.loaded(band, "ScreenSharePicker"));
            compare(band.open_height, 96);

            // The same button opens the picker, or stops the user's share.
            mouseClick(share());
            compare(opens.count, 1);
            compare(stops.count, 0);
            call.call_screen_sharing = true;
            compare(share().label, "STOP SHARING");
            mouseClick(share());
            compare(opens.count, 1);
            compare(stops.count, 1);

            // The picker shows only in a running call; the stream tile whenever a picture is there.
            call.call_share_picker_open = true;
            verify(Tree.loaded(band, "ScreenSharePicker"));
            compare(band.open_height, 96 + 260);
            call.live_stream_visible = true;
            verify(Tree.loaded(band, "LiveStreamTile"));
            compare(Tree.loaded(band, "MuteStreamButton").label, "MUTE STREAM");
            call.live_stream_muted = true;
            compare(Tree.loaded(band, "MuteStreamButton").label, "UNMUTE STREAM");
            compare(band.open_height, 96 + 260 + 300);
            compare(Tree.find(band, "LiveStreamTile").y, 96 + 260);

            call.call_connected = false;
            verify(!Tree.loaded(band, "ScreenSharePicker"), "no picker once the call stops running");
            verify(!Tree.loaded(band, "MuteStreamButton"));
            verify(Tree.loaded(band, "LiveStreamTile"), "the stream still shows");
        }

        function test_the_band_forwards_the_picker_and_the_tile() {
            const band = band_with({call_connected: true, call_share_picker_open: true, live_stream_visible: true,
                                    share_sources: model_of(rows(2))});
            const picked = calls(band.call, "pick_share_source");
            const audio = calls(band.call, "toggle_system_audio");
            const enlarge = calls(band.call, "toggle_stream_enlarged");
            const mute = calls(band.call, "toggle_stream_muted");
            waitForRendering(band);
            mouseClick(Tree.find_all(band, "ShareSourceTile")[1]);
            mouseClick(Tree.find(band, "SystemAudioToggle"));
            mouseClick(Tree.find(band, "EnlargeStreamButton"));
            mouseClick(Tree.loaded(band, "MuteStreamButton"));
            compare(picked.count, 1);
            compare(picked.signalArguments[0][0], "window:0x1");
            compare(audio.count, 1);
            compare(enlarge.count, 1);
            compare(mute.count, 1);
        }
    }
}
