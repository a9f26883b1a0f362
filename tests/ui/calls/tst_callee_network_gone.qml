import QtQuick
import QtTest
import Quorvane
import "../screens"

// Ann calls Ben, who reaches the backend through a network of his own (a proxy); mid-call his
// network goes for a minute: his open connections carry nothing and new ones are refused, while
// the call's media, peer to peer, still flows. At his return the backend ends the call, as it
// ends the calls of a user whose last socket closed. Both windows say what happened: Ann's that
// Ben's connection dropped (he is back, so not that he went offline), Ben's that his own
// connection dropped (never blaming Ann); the words outlive Ben's reconnect, and no band stays.
// On the periods the program ships with.
Item {
    id: root
    Component { id: main_window; Main {} }

    // Every text each line showed while watched, in order, with when it showed.
    property var seen: ({ann_line: [], ben_line: [], ann_band: [], ben_band: []})
    function note(what, text) { seen[what].push({text: text, at: Date.now()}); }
    Connections {
        id: ann_line
        target: null
        function onChat_errorChanged() { root.note("ann_line", ann_line.target.chat_error); }
    }
    Connections {
        id: ben_line
        target: null
        function onChat_errorChanged() { root.note("ben_line", ben_line.target.chat_error); }
    }
    Connections {
        id: ann_band
        target: null
        function onCall_banner_textChanged() { root.note("ann_band", ann_band.target.call_banner_text); }
        function onCall_presentChanged() { root.note("ann_band", ann_band.target.call_present ? ann_band.target.call_banner_text : ""); }
    }
    Connections {
        id: ben_band
        target: null
        function onCall_banner_textChanged() { root.note("ben_band", ben_band.target.call_banner_text); }
        function onCall_presentChanged() { root.note("ben_band", ben_band.target.call_present ? ben_band.target.call_banner_text : ""); }
    }

    TestCase {
        id: test
        name: "CalleeNetworkGone"
        when: windowShown

        property TwoClients two: TwoClients { test: test }
        readonly property string ann_reads: "The call ended: ben's connection dropped"
        readonly property string ben_reads: "Your connection dropped and the call ended"

        function init() {
            harness.restart_two_behind_proxy();
            root.seen = {ann_line: [], ben_line: [], ann_band: [], ben_band: []};
        }
        function cleanup() {
            for (const c of [ann_line, ben_line, ann_band, ben_band]) c.target = null;
        }

        function band(w) { return two.part(w, "CallBand"); }
        function shown(w, name) {
            const loader = two.find(w.contentItem, name);
            return loader !== null && loader.active;
        }
        function press(w, name) {
            const button = two.part(w, name);
            verify(button, name + " is on the card");
            two.activate(w);
            button.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => button.activeFocus, 5000, name + " takes the keyboard");
            harness.key_click(w, Qt.Key_Space);
        }
        function history(what) { return JSON.stringify(root.seen[what]); }
        function last_index(list, test) {
            for (let i = list.length - 1; i >= 0; --i)
                if (test(list[i])) return i;
            return -1;
        }

        // Ann calls from the header, Ben accepts, and both show the running call.
        function connect_ben() {
            two.open(main_window, root, "ann", "ben");
            two.open_direct();
            tryVerify(() => two.part(two.first, "CallButton"), 10000, "the header offers a call");
            waitForRendering(two.first.contentItem);
            mouseClick(two.part(two.first, "CallButton"));
            tryVerify(() => shown(two.second, "AcceptCallButton"), 15000, "Ben's window rings");
            waitForRendering(two.second.contentItem);
            press(two.second, "AcceptCallButton");
            tryCompare(two.part(two.first, "CallStatusLine"), "text", "Connected", 20000);
            tryCompare(two.part(two.second, "CallStatusLine"), "text", "Connected", 20000);
        }

        function test_the_callees_network_goes_for_a_minute() {
            connect_ben();
            const a = harness.bridge, b = harness.second_bridge;
            ann_line.target = a.conversation;
            ben_line.target = b.conversation;
            ann_band.target = a.call;
            ben_band.target = b.call;

            harness.second_network("refuse");
            const gone = Date.now();
            tryCompare(b, "connection_status", "Reconnecting\u2026", 45000);
            console.log("Ben's client said its cut " + (Date.now() - gone) + " ms after it");
            compare(a.connection_status, "Connected to server");
            wait(60000 - (Date.now() - gone));
            // The backend still holds Ben's socket: the call runs on both sides.
            for (const w of [two.first, two.second]) {
                verify(band(w).height > 0, "the call goes on");
                compare(two.part(w, "CallStatusLine").text, "Connected");
            }

            // Ben's client noticed the cut within 25 s (its keepalive) and has tried again after
            // 1, 2, 4, 8 and 16 s, so his next try is 30 s after the last: the backend's 3 s grace
            // for his old socket, which closes as his network returns, passes before he opens one.
            harness.second_network("pass");
            const back = Date.now();
            console.log("Ben's return at " + back);
            tryCompare(band(two.first), "height", 0, 60000);
            const ann_ended = Date.now();
            console.log("Ann's call ended " + (ann_ended - back) + " ms after Ben's return");
            tryCompare(b, "connection_status", "Connected to server", 60000);
            console.log("Ben's client connected again " + (Date.now() - back) + " ms after his return");
            tryCompare(a.conversation, "chat_error", ann_reads, 20000);
            tryCompare(b.conversation, "chat_error", ben_reads, 20000);
            // No band stays once its call ended: Ben's goes with Ann's, not at his next call poll.
            tryCompare(band(two.second), "height", 0, 1000);
            const ben_band_end = last_index(root.seen.ben_band, s => s.text !== "");
            const ben_band_gone = last_index(root.seen.ben_band, s => s.text === "");
            verify(ben_band_gone > ben_band_end, history("ben_band"));
            verify(root.seen.ben_band[ben_band_gone].at - ann_ended < 15000,
                   "Ben's band went long after the call ended: " + history("ben_band"));

            for (const what of ["ann_line", "ben_line", "ann_band", "ben_band"]) console.log(what + ": " + history(what));
            // Past the reconnect, each line still stands.
            wait(5000);
            compare(a.conversation.chat_error, ann_reads);
            compare(b.conversation.chat_error, ben_reads);
            // Ben never read Ann blamed, nor Ann that Ben went once he was back.
            for (const s of root.seen.ben_line)
                verify(s.text.indexOf("Call failed") < 0 && s.text.indexOf("other side") < 0, history("ben_line"));
            const ann_last = last_index(root.seen.ann_line, s => s.text === ann_reads);
            for (let i = ann_last; i < root.seen.ann_line.length; ++i)
                compare(root.seen.ann_line[i].text, ann_reads, history("ann_line"));
            verify(root.seen.ann_line.every(s => s.text.indexOf("Call failed") < 0), history("ann_line"));
        }
    }
}
