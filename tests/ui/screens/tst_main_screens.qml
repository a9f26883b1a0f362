import QtQuick
import QtTest
import Quorvane

// The window's full-window screens as the core opens and closes them: the settings from the user
// panel's gear and away with Escape, the profile page and back from it.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "MainScreens"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }

        function signed_in() {
            harness.add_user("viewer", "pw-123456", "viewer@example.org", true);
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("viewer");
            b.auth_password_edited("pw-123456");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            return w;
        }

        function active(w, name) { return ui.find(w.contentItem, name).active; }

        function test_settings_and_profile_take_the_window_and_give_it_back() {
            const w = signed_in();
            const b = harness.bridge;
            tryVerify(() => ui.shown("SettingsButton"), 10000);
            ui.click("SettingsButton");
            tryCompare(b, "app_screen", 4, 10000);
            verify(active(w, "UserSettingsHost"));
            verify(!active(w, "HomeView"));

            // Escape reaches the window once no input holds the focus.
            ui.find(w.contentItem, "ShortcutScope").forceActiveFocus();
            harness.key_click(w, Qt.Key_Escape);
            tryCompare(b, "app_screen", 2, 10000);
            verify(active(w, "HomeView"));

            b.open_profile("u-viewer");
            tryCompare(b, "app_screen", 3, 10000);
            tryVerify(() => ui.shown("ProfileBackButton"), 10000);
            verify(!active(w, "HomeView"));
            ui.click("ProfileBackButton");
            tryCompare(b, "app_screen", 2, 10000);
            verify(active(w, "HomeView"));
            verify(!active(w, "ProfilePage"));
        }
    }
}
