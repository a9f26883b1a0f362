import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane
import QuorvaneStandIns

// The small parts of the settings pages: the switch row shows only its owner's value and reports
// every press, by pointer or keyboard; the bot token stays masked until asked for and a new token
// starts masked again.
Item {
    id: root
    width: 600
    height: 300

    Component {
        id: toggle_c
        SettingsToggleRow {
            width: 500
            title: "Hide online status"
            description: "Others see you as offline (you still receive messages)."
            property int presses: 0
            onToggled: ++presses
        }
    }

    // Stands in for the user settings area: the banner reads its token and sends through it.
    Component { id: area_c; UserSettingsStandIn { bot_token: "tok-1" } }
    Component { id: banner_c; BotTokenBanner { width: 500 } }
    Component { id: spy_c; SignalSpy { signalName: "called" } }

    TestCase {
        name: "SettingsParts"
        when: windowShown

        function test_the_switch_moves_only_with_its_owner() {
            const row = createTemporaryObject(toggle_c, root);
            waitForRendering(row);
            const knob = Tree.find(row, "SwitchKnob");
            const hit = Tree.find(row, "Switch");
            mouseClick(hit);
            mouseClick(hit);
            compare(row.presses, 2);
            verify(!row.checked);
            compare(knob.x, 3);
            // Text beside the switch is no switch.
            mouseClick(row, 10, 5);
            compare(row.presses, 2);
            // The keyboard presses it too, and it reads as a check box with its title.
            hit.forceActiveFocus();
            keyClick(Qt.Key_Space);
            compare(row.presses, 3);
            compare(hit.Accessible.role, Accessible.CheckBox);
            compare(hit.Accessible.name, "Hide online status");
            row.checked = true;
            tryCompare(knob, "x", 21, 1000);
        }

        function test_the_token_is_masked_until_shown_and_copied_unseen() {
            const w = createTemporaryObject(area_c, root);
            const calls = createTemporaryObject(spy_c, root, {target: w});
            const banner = createTemporaryObject(banner_c, root, {settings: w});
            waitForRendering(banner);
            const text = Tree.find(banner, "BotTokenText");
            verify(text.text.indexOf("tok-1") < 0);
            mouseClick(Tree.find(banner, "CopyTokenButton"));
            compare(calls.count, 1);
            compare(calls.signalArguments[0][0], "settings_copy_text");
            compare(calls.signalArguments[0][1], ["tok-1"]);
            verify(text.text.indexOf("tok-1") < 0);
            mouseClick(Tree.find(banner, "ShowTokenButton"));
            compare(text.text, "tok-1");
            // A new token starts hidden again.
            w.bot_token = "tok-2";
            verify(text.text.indexOf("tok-2") < 0);
            mouseClick(Tree.find(banner, "DismissTokenButton"));
            compare(calls.count, 2);
            compare(calls.signalArguments[1][0], "hide_bot_token");
        }
    }
}
