import QtQuick
import QtTest
import Quorvane

// The harness itself: the real core behind the real window, a fresh world per restart.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ScreenHarness"
        when: windowShown
        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart(); }

        function open_window() {
            const w = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            verify(w);
            tryCompare(harness.bridge, "connection_status", "Connected to server");
            return w;
        }

        function test_the_core_signs_up_and_verifies_through_the_bridge() {
            const w = open_window();
            const b = harness.bridge;
            compare(b.app_screen, 0);
            b.set_auth_mode(1);
            b.auth_username_edited("harness_user");
            b.auth_password_edited("secret-pass-1");
            b.auth_email_edited("harness@example.org");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 1);
            compare(harness.mailed_code("harness@example.org"), "654321");
            b.verify_code_edited(harness.mailed_code("harness@example.org"));
            b.submit_verification_code();
            tryCompare(b, "app_screen", 2);
            compare(harness.requests_to("POST", "/auth/verify-email"), 1);
        }

        function test_a_restart_begins_an_empty_world() {
            harness.add_user("left_over", "pw-123456", "left@example.org", true);
            harness.restart();
            open_window();
            const b = harness.bridge;
            b.auth_username_edited("left_over");
            b.auth_password_edited("pw-123456");
            b.submit_auth_form();
            tryVerify(() => b.auth_error !== "", 10000);
            compare(b.app_screen, 0);
        }

        function test_an_answer_overrides_a_route_until_cleared() {
            harness.add_user("known", "pw-123456", "known@example.org", true);
            harness.answer("POST", "/auth/login", 503, '{"error":"Down for maintenance"}');
            open_window();
            const b = harness.bridge;
            b.auth_username_edited("known");
            b.auth_password_edited("pw-123456");
            b.submit_auth_form();
            tryVerify(() => b.auth_error !== "" && !b.auth_busy, 10000);
            harness.clear_answers();
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2);
        }

        function test_a_screenshot_is_saved_under_the_build_folder() {
            const w = open_window();
            waitForRendering(w.contentItem);
            const path = harness.screenshot(w, "harness-empty-window");
            verify(path.endsWith("/harness-empty-window.png"), path);
            verify(harness.pixel(w, 5, 5).a === 1.0);
        }

        function test_two_clients_share_one_world_and_talk_in_their_group() {
            harness.restart_two();
            verify(harness.second_bridge !== harness.bridge);
            two.open(main_window, root, "ann", "ben");
            compare(harness.user_id("ben"), "u-ben");
            compare(harness.user_id("nobody"), "");
            const group = two.open_group("Pair");
            verify(group !== "");

            // What one client sends arrives, decrypted, on the other.
            const a = harness.bridge, b = harness.second_bridge;
            a.conversation.composer_text_edited("hello ben");
            a.conversation.submit_composer();
            const bodies = (bridge) => harness.row_values(bridge.conversation.messages, "body");
            tryVerify(() => bodies(b).includes("hello ben"), 10000, "ben receives: " + bodies(b) + " / ann: " + bodies(a) + " / requests: " + harness.request_log().slice(-12).join(", "));
            tryVerify(() => bodies(a).includes("hello ben"), 10000, "ann sees her own: " + bodies(a));

            // Their direct conversation opens on both sides.
            two.open_direct();

            // A restart ends the second client and starts one fresh world.
            harness.restart();
            compare(harness.second_bridge, null);
            compare(harness.user_id("ann"), "");
        }
    }
}
