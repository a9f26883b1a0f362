import QtQuick
import QtTest
import Quorvane

// The hosts' wiring on the real bridge: properties follow the window's of the same
// name, callbacks reach the window's, and the texts typed there are the window's at once.
Item {
    id: root
    width: 1180
    height: 760
    Component {
        id: host
        UserSettingsHost { width: 1180; height: 760; source: Qt.resolvedUrl("SettingsStandIn.qml") }
    }

    Component { id: server_host; ServerSettingsHost { active: false } }
    Component { id: user_host; UserSettingsHost { active: false } }

    TestCase {
        name: "Hosts"
        when: windowShown

        function init() { harness.restart(); }

        function test_properties_follow_and_callbacks_reach_the_window() {
            const b = harness.bridge;
            const h = createTemporaryObject(host, root, {window_interface: b});
            tryCompare(h, "status", Loader.Ready);
            const settings = h.item;
            compare(settings.user_settings_tab, b.user_settings_tab);
            compare(settings.privacy_discoverable, true);  // the window's default
            compare(settings.not_on_the_window, "mine");   // a name the host does not connect
            // The callback edits the window's text at once, before the core has handled it.
            settings.account_input1_changed("old-secret");
            compare(b.password_current_text, "old-secret");
            compare(settings.password_current_text, "old-secret");
        }

        // Every name a host connects is one the window has: a property to bind, a callback to call.
        function test_every_connected_name_is_on_the_window_data() {
            // The user settings bind 4 more than the window property table of 46 names: the save
            // and update checks under way and the privacy page's status line.
            return [{tag: "user settings", component: user_host, count: 50 + 39},
                    {tag: "server settings", component: server_host, count: 42 + 49}];
        }
        function test_every_connected_name_is_on_the_window(data) {
            const b = harness.bridge;
            const h = createTemporaryObject(data.component, root);
            let n = 0;
            for (const mine in h.bound) {
                verify(h.bound[mine] in b, mine + " -> " + h.bound[mine]);
                verify(typeof b[h.bound[mine]] !== "function", h.bound[mine]);
                ++n;
            }
            for (const mine in h.forwarded) {
                verify(typeof b[h.forwarded[mine]] === "function", mine + " -> " + h.forwarded[mine]);
                ++n;
            }
            compare(n, data.count);
        }

        function test_a_missing_window_interface_leaves_the_calls_harmless() {
            const h = createTemporaryObject(host, root, {window_interface: harness.bridge});
            tryCompare(h, "status", Loader.Ready);
            h.window_interface = null;
            h.item.change_password();
            compare(h.item.password_current_text, "");  // the screen's own default again
        }
    }
}
