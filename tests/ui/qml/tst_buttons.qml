import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The button family: every look is reached with Tab in reading order, pressed with Return,
// Enter or Space, and read to assistive technology as a button with its name; a disabled or
// busy button takes no press, and the pointer never takes the keyboard.
Item {
    id: root
    width: 600
    height: 200

    Component {
        id: row_c
        Row {
            spacing: 4
            property var clicks: []
            FilledButton { objectName: "filled"; label: "Join"; accent: true; onClicked: parent.clicks.push(objectName) }
            OutlineButton { objectName: "outline"; label: "Close"; onClicked: parent.clicks.push(objectName) }
            FrameButton { objectName: "frame"; label: "Mute"; onClicked: parent.clicks.push(objectName) }
            IconButton { objectName: "icon"; accessible_name: "Members"; icon_path: "M0 0 L24 24 Z"; onClicked: parent.clicks.push(objectName) }
            AttachImageButton { objectName: "circle"; onClicked: parent.clicks.push(objectName) }
            QuickReactionButton { objectName: "reaction"; emoji: "\uD83D\uDC4D"; onClicked: parent.clicks.push(objectName) }
        }
    }
    readonly property var order: ["filled", "outline", "frame", "icon", "circle", "reaction"]
    readonly property var names: ["Join", "Close", "Mute", "Members", "Attach an image", "\uD83D\uDC4D"]

    TestCase {
        name: "Buttons"
        when: windowShown

        function test_tab_reaches_each_look_in_order_with_its_name() {
            const row = createTemporaryObject(row_c, root);
            waitForRendering(row);
            root.forceActiveFocus();
            for (let i = 0; i < root.order.length; ++i) {
                keyClick(Qt.Key_Tab);
                const b = Tree.find(row, root.order[i]);
                tryVerify(() => b.activeFocus, 1000, root.order[i] + " has the keyboard");
                verify(Tree.find(b, "FocusRing").visible);
                compare(b.Accessible.role, Accessible.Button);
                compare(b.Accessible.name, root.names[i]);
            }
        }

        function test_return_enter_and_space_press_the_focused_button_data() {
            return [{tag: "Return", key: Qt.Key_Return}, {tag: "Enter", key: Qt.Key_Enter}, {tag: "Space", key: Qt.Key_Space}];
        }
        function test_return_enter_and_space_press_the_focused_button(data) {
            const row = createTemporaryObject(row_c, root);
            for (const name of root.order) {
                const b = Tree.find(row, name);
                b.forceActiveFocus();
                keyClick(data.key);
            }
            compare(row.clicks, root.order);
        }

        function test_a_disabled_or_busy_button_takes_no_press() {
            const row = createTemporaryObject(row_c, root);
            const b = Tree.find(row, "filled");
            b.busy = true;
            compare(Tree.find(b, "ButtonLabel").text, "\u2026");
            b.forceActiveFocus();
            keyClick(Qt.Key_Space);
            mouseClick(b);
            b.busy = false;
            b.enabled = false;
            tryCompare(b, "opacity", 0.45);
            mouseClick(b);
            compare(row.clicks, []);
            // Tab passes it by.
            root.forceActiveFocus();
            keyClick(Qt.Key_Tab);
            tryVerify(() => Tree.find(row, "outline").activeFocus);
        }

        function test_a_click_does_not_take_the_keyboard() {
            const row = createTemporaryObject(row_c, root);
            const b = Tree.find(row, "frame");
            mouseClick(b);
            compare(row.clicks, ["frame"]);
            verify(!b.activeFocus);
            verify(!Tree.find(b, "FocusRing").visible);
        }
    }
}
