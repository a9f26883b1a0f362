import QtQuick
import QtTest
import Quorvane
import "../screens"
import "../tree.js" as Tree

// What the windows say when a part of the road goes: the backend killed, then the friend's
// program. No line carries the transport's or a library's own words (their detail goes to the
// log), and a dropped server is never read as the friend gone.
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

        function check(w, when) {
            const lines = visible_texts(w.contentItem, []);
            verify(lines.length > 0, when + ": the window shows something");
            for (const line of lines)
                for (const word of denied) verify(!word.test(line), when + ": \"" + line + "\"");
            verify(lines.indexOf(two.second_name + " went offline") < 0 || when.indexOf("peer") >= 0,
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
            verify(harness.bridge.conversation.chat_error.indexOf("went offline") < 0,
                   harness.bridge.conversation.chat_error);

            // The backend comes back; then the friend's program dies.
            harness.backend_back();
            tryCompare(harness.bridge, "connection_status", "Connected to server", 20000);
            harness.kill_second();
            tryVerify(() => harness.row_values(harness.bridge.home.friends, "online").join() === "false", 15000,
                      "the backend reports ben offline");
            check(ann, "peer gone");
        }
    }
}
