import QtQuick
import QtTest
import Quorvane

// The profile page on the real bridge: its blocks follow the profile the core loads.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: profile_page; ProfilePage { width: 1180; height: 760 } }

    TestCase {
        id: test
        name: "ProfilePage"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }
        function cleanup() { UiScale.scale = 1.0; }

        function signed_in() {
            harness.add_user("viewer", "pw-123456", "viewer@example.org", true);
            const b = harness.bridge;
            tryCompare(b, "connection_status", "Connected to server");
            b.auth_input1_changed("viewer");
            b.auth_input2_changed("pw-123456");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            return b;
        }

        function block(page, name) {
            const loader = ui.find(page, name);
            return loader && loader.active ? loader : null;
        }

        function test_the_error_box_then_the_card_and_back() {
            const b = signed_in();
            const page = createTemporaryObject(profile_page, root, {window_interface: b});
            harness.answer("GET", "/users/me", 500, '{"error":"Profile unavailable"}');
            b.open_profile("u-viewer");
            tryVerify(() => block(page, "ProfileBannerPart") !== null, 10000);
            verify(!block(page, "ProfilePopup") && !block(page, "ProfileLoading"));
            compare(ui.find(page, "ProfileErrorText").text, b.profile_error);
            verify(b.profile_error !== "");

            harness.clear_answers();
            b.open_profile("u-viewer");
            tryVerify(() => block(page, "ProfilePopup") !== null, 10000);
            verify(!block(page, "ProfileBannerPart") && !block(page, "ProfileLoading"));
            compare(page.user_id, "u-viewer");
            compare(page.username, "viewer");

            // Back closes the profile: with neither a profile nor an error the page shows the loading line.
            mouseClick(ui.find(page, "ProfileBackButton"));
            tryVerify(() => block(page, "ProfileLoading") !== null);
            verify(!block(page, "ProfilePopup") && !block(page, "ProfileBannerPart"));
        }

        function test_the_bar_scales_its_texts_but_not_the_button() {
            const page = createTemporaryObject(profile_page, root, {window_interface: harness.bridge});
            UiScale.scale = 2.0;
            const button = ui.find(page, "ProfileBackButton");
            compare(button.width, 90);
            compare(button.height, 34);
            compare(ui.find(button, "ButtonLabel").font.pixelSize, 24);
            compare(ui.find(page, "ProfileTitle").font.pixelSize, 36);
            compare(ui.find(page, "ProfileBar").height, 56);
        }
    }
}
