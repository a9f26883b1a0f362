import QtQuick
import QtTest
import Quorvane

// The profile page on the real bridge: its blocks follow the profile the core loads.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: profile_page; ProfilePage { width: 1180; height: 760 } }
    Component { id: main_window; Main {} }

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
            b.auth_username_edited("viewer");
            b.auth_password_edited("pw-123456");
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
            const page = createTemporaryObject(profile_page, root, {area: b.profile});
            harness.answer("GET", "/users/me", 500, '{"error":"Profile unavailable"}');
            b.open_profile("u-viewer");
            tryVerify(() => block(page, "ProfileBannerPart") !== null, 10000);
            verify(!block(page, "ProfilePopup") && !block(page, "ProfileLoading"));
            compare(ui.find(page, "ProfileErrorText").text, b.profile.profile_error);
            verify(b.profile.profile_error !== "");

            harness.clear_answers();
            b.open_profile("u-viewer");
            tryVerify(() => block(page, "ProfilePopup") !== null, 10000);
            verify(!block(page, "ProfileBannerPart") && !block(page, "ProfileLoading"));
            compare(b.profile.profile_user_id, "u-viewer");
            compare(ui.find(page, "ProfileUsername").text, "@viewer");

            // Back closes the profile: nothing loads, and the window leaves the profile screen.
            mouseClick(ui.find(page, "ProfileBackButton"));
            tryCompare(b, "app_screen", 2, 10000);
            verify(!b.profile.profile_loading);
        }

        // In the window: "Loading profile…" while the profile is on its way; Back leaves it, and
        // the answer that comes after opens nothing.
        function test_loading_shows_until_the_profile_comes_and_back_leaves_it() {
            harness.add_user("viewer", "pw-123456", "viewer@example.org", true);
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("viewer");
            b.auth_password_edited("pw-123456");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);

            harness.stall("GET", "/users/me");
            b.open_profile("u-viewer");
            tryCompare(b, "app_screen", 3, 10000);
            tryVerify(() => ui.shown("ProfileLoading"), 10000);
            compare(ui.part("ProfileLoading").visible, true);
            verify(!ui.shown("ProfilePopup") && !ui.shown("ProfileBannerPart"));
            harness.screenshot(w, "profile-loading");
            ui.click("ProfileBackButton");
            tryCompare(b, "app_screen", 2, 10000);

            // Once it can load, it shows the card.
            harness.clear_answers();
            b.open_profile("u-viewer");
            tryVerify(() => ui.shown("ProfilePopup"), 10000);
            verify(!ui.shown("ProfileLoading"));
        }

        function test_the_bar_scales_its_texts_but_not_the_button() {
            const page = createTemporaryObject(profile_page, root, {area: harness.bridge.profile});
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
