import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The About tab on the real core, with the loopback backend as the update server: the check
// under way (one at a time), up to date, a newer version refused for want of a signature, no
// server at all, and the ping of the backend.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "AboutSettings"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }
        property SettingsDriver settings: SettingsDriver { test: test; ui: test.ui }

        function init() { harness.restart(); }

        function status() {
            const line = settings.part("UpdateStatusLine");
            return line ? line.text : "";
        }

        function about() {
            settings.signed_in(main_window, root, "writer");
            settings.open_settings();
            return settings.tab("NavAbout", "AboutPage");
        }

        function test_the_update_panel_through_its_states() {
            harness.serve_updates("updates");
            about();
            const b = harness.bridge;
            const check = settings.find("CheckUpdatesButton");
            verify(settings.part("UpdateStatusLine") === null);
            verify(settings.part("RestartUpdateButton") === null);
            verify(settings.find("DataDirLine").text.indexOf("Local data dir: ") === 0);
            verify(settings.find("DataDirLine").text.indexOf(harness.user_id("writer")) > 0);

            // Under way: the button rests until the answer, and a second press asks nothing more.
            // The line that tells so appears in room kept for it: "Ping server" stays where it was.
            const ping = settings.find("PingServerButton");
            const ping_at = () => ping.mapToItem(null, 0, 0);
            waitForRendering(ui.window.contentItem);
            const ping_before = ping_at();
            harness.stall("GET", "/updates/version.txt");
            settings.click(check);
            tryVerify(() => status() === "Checking...", 5000);
            waitForRendering(ui.window.contentItem);
            compare([ping_at().x, ping_at().y], [ping_before.x, ping_before.y]);
            tryCompare(check, "enabled", false, 5000);
            // The check's request travels on a connection of its own: under load it reaches the
            // backend well after the status line changed.
            tryVerify(() => harness.requests_to("GET", "/updates/version.txt") === 1, 10000);
            b.user_settings.check_for_updates();  // the timer's check, while the first one runs
            b.user_settings.send_presence_heartbeat();
            tryVerify(() => b.user_settings.ping_status !== "" && b.user_settings.ping_status !== "Measuring...", 10000);
            compare(harness.requests_to("GET", "/updates/version.txt"), 1);
            harness.screenshot(ui.window, "about-checking");

            // The stalled check gives up in its own time; the next one is answered. A second
            // request from the timer's check would have arrived long before.
            tryVerify(() => status().indexOf("Update check failed: ") === 0, 30000);
            compare(harness.requests_to("GET", "/updates/version.txt"), 1);
            tryCompare(check, "enabled", true, 5000);
            harness.clear_answers();
            harness.answer_text("GET", "/updates/version.txt", 200, "0.1.19", "text/plain");
            settings.click(check);
            tryVerify(() => status() === "You're up to date.", 10000);

            harness.answer_text("GET", "/updates/version.txt", 200, "9.0.0", "text/plain");
            settings.click(check);
            // Newer, but nothing signed to take: refused, and nothing waits to be installed.
            tryVerify(() => status().indexOf("Update check failed: ") === 0, 20000);
            verify(settings.part("RestartUpdateButton") === null);
            compare(b.user_settings.update_ready, false);
        }

        function test_without_an_update_server_the_check_says_so() {
            about();
            settings.click(settings.find("CheckUpdatesButton"));
            tryVerify(() => status() === "Update check failed: Couldn't check for updates: no update server is configured",
                      10000);
        }

        function test_ping_shows_the_round_trip() {
            about();
            settings.click(settings.find("PingServerButton"));
            tryVerify(() => {
                const line = settings.part("PingResultLine");
                return line && /^ping: \d+ms$/.test(line.text);
            }, 10000, "the ping line shows milliseconds");
            harness.answer("POST", "/presence/heartbeat", 500, '{"error":"down"}');
            settings.click(settings.find("PingServerButton"));
            tryVerify(() => settings.part("PingResultLine").text === "ping: Ping failed", 10000);
        }
    }
}
