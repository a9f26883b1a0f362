import QtQuick
import QtTest
import Quorvane

// The hosts of the two settings windows on the real bridge: each builds its window with its area
// of the window interface, and what the window sends through the area reaches the window at once.
Item {
    id: root
    width: 1180
    height: 760

    Component { id: server_host; ServerSettingsHost { width: 1180; height: 760 } }
    Component { id: user_host; UserSettingsHost { width: 1180; height: 760 } }

    TestCase {
        name: "Hosts"
        when: windowShown

        function init() { harness.restart(); }

        function test_each_host_hands_its_window_its_area_data() {
            return [{tag: "user settings", component: user_host, area: "user_settings"},
                    {tag: "server settings", component: server_host, area: "server_settings"}];
        }
        function test_each_host_hands_its_window_its_area(data) {
            const b = harness.bridge;
            const h = createTemporaryObject(data.component, root, {window_interface: b});
            tryCompare(h, "status", Loader.Ready);
            verify(h.item.area === b[data.area]);
        }

        function test_a_text_sent_through_the_area_is_the_window_s_at_once() {
            const b = harness.bridge;
            const h = createTemporaryObject(user_host, root, {window_interface: b});
            tryCompare(h, "status", Loader.Ready);
            // The callback edits the window's text before the core has handled it.
            h.item.area.current_password_edited("old-secret");
            compare(b.user_settings.password_current_text, "old-secret");
        }
    }
}
