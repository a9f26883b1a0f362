import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The user settings window on the real core: opened from the gear, its tabs, closing by the
// button and by Escape, the keyboard's way through its controls, and the UI scale that follows
// the slider at once and is stored for the next start, also when the window closes right away.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "UserSettingsWindow"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }
        property SettingsDriver settings: SettingsDriver { test: test; ui: test.ui }

        function init() { harness.restart(); }
        function cleanup() { UiScale.scale = 1.0; }

        function title() { return settings.find("SettingsPageTitle").text; }

        function test_the_gear_opens_it_on_my_account_and_each_tab_shows_its_pages() {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            compare(title(), "My Account");
            for (const page of ["ProfileEditorPage", "ChangePasswordSection", "SessionSection"])
                verify(settings.part(page) !== null, page);
            compare(settings.find("SettingsVersionLine").text, b.user_settings.about_version_line);
            verify(b.user_settings.about_version_line.startsWith("Quorvane v"));

            const tabs = [["NavPrivacy", "PrivacySettingsPage", "Privacy & Security", 1],
                          ["NavBots", "BotsPage", "Bots", 3], ["NavVoice", "VoiceSettingsPage", "Voice & Video", 4],
                          ["NavAppearance", "AppearancePage", "Appearance", 5], ["NavAbout", "AboutPage", "About", 6],
                          ["NavMyAccount", "ProfileEditorPage", "My Account", 0]];
            for (const [entry, page, heading, number] of tabs) {
                settings.tab(entry, page);
                compare(b.user_settings.user_settings_tab, number, entry);
                compare(title(), heading, entry);
                // Only the chosen tab's pages exist.
                const all = ["ProfileEditorPage", "PrivacySettingsPage", "BotsPage", "VoiceSettingsPage",
                             "AppearancePage", "AboutPage"];
                for (const other of all) compare(settings.part(other) !== null, other === page, entry + ": " + other);
                verify(settings.find(entry).selected, entry);
            }
            harness.screenshot(w, "user-settings-my-account");
        }

        // The navigation starts under the product name and each caption stands right over its
        // entries, whatever the window's height: the height to spare stays below "About".
        function test_the_navigation_starts_at_the_top() {
            const w = settings.signed_in(main_window, root, "writer");
            settings.open_settings();
            const y_of = (name) => settings.find(name).mapToItem(settings.find("SettingsSidebar"), 0, 0).y;
            const places = [];
            for (const height of [w.minimumHeight, 760, 1100]) {
                w.height = height;
                waitForRendering(w.contentItem);
                const caption = settings.find("AppSettingsCaption");
                // The 2 px spacer with the column's 2 px on either side.
                compare(y_of("NavAbout"), y_of("AppSettingsCaption") + caption.height + 6, "at " + height);
                places.push([y_of("NavMyAccount"), y_of("NavAbout")]);
            }
            compare(places[1], places[0]);
            compare(places[2], places[0]);
            verify(places[0][0] < 120, "the first entry starts at " + places[0][0]);
            harness.screenshot(w, "user-settings-tall");
        }

        function test_it_closes_by_its_button_and_by_escape_and_opens_again_on_my_account_data() {
            return [{tag: "close button", by: "button"}, {tag: "Escape", by: "escape"}];
        }
        function test_it_closes_by_its_button_and_by_escape_and_opens_again_on_my_account(data) {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavBots", "BotsPage");
            if (data.by === "button") {
                settings.click(settings.find("SettingsCloseButton"));
            } else {
                // No hand on the focus: Escape reaches the window as the user presses it.
                harness.key_click(w, Qt.Key_Escape);
            }
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => ui.shown("ServerRail"));
            verify(settings.window() === null);
            settings.open_settings();
            compare(b.user_settings.user_settings_tab, 0);
            verify(settings.part("ProfileEditorPage") !== null);
        }

        // Escape typed while an input of a page has the keyboard still closes the settings.
        function test_escape_from_a_field_closes_it() {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.type_into("BioField", "x");
            harness.key_click(w, Qt.Key_Escape);
            tryCompare(b, "app_screen", 2, 10000);
        }

        // Tab walks through every control of the window, and each one tells assistive
        // technology what it is.
        function test_every_control_is_reached_by_tab_and_named() {
            const w = settings.signed_in(main_window, root, "writer");
            const checks = [["NavMyAccount", "ProfileEditorPage"], ["NavPrivacy", "PrivacySettingsPage"],
                            ["NavBots", "BotsPage"], ["NavVoice", "VoiceSettingsPage"],
                            ["NavAppearance", "AppearancePage"], ["NavAbout", "AboutPage"]];
            settings.open_settings();
            for (const [entry, page] of checks) {
                settings.tab(entry, page);
                waitForRendering(w.contentItem);
                settings.find(entry).forceActiveFocus();
                const seen = [];
                let unnamed = [];
                for (let i = 0; i < 80; ++i) {
                    harness.key_click(w, Qt.Key_Tab);
                    const item = w.activeFocusItem;
                    if (!item || seen.indexOf(item) >= 0) break;
                    seen.push(item);
                    // A password input speaks through its stand-in, which hides its text; the
                    // toolkit reads out no name for it, so the stand-in's own name is checked.
                    const stand_in = item.echoMode === TextInput.Password
                                     ? Tree.find(item.parent, "PasswordAccessible") : null;
                    const name = stand_in ? item.parent.parent.accessible_name : harness.accessible_text(item, "name");
                    if (!name || String(name) === "") unnamed.push(item.objectName || String(item));
                }
                compare(unnamed, [], page + ": controls without a name");
                // The page's own controls were among the stops.
                let inside = 0;
                for (const item of seen) {
                    let up = item;
                    while (up && up.objectName !== page) up = up.parent;
                    if (up) ++inside;
                }
                verify(inside >= 1, page + " has no keyboard stop");
            }
        }

        function test_the_scale_follows_the_slider_at_once_and_is_stored_for_the_next_start() {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            const page = settings.tab("NavAppearance", "AppearancePage");
            const slider = settings.find("UiScaleSlider");
            const before = settings.find("SettingsPageTitle").font.pixelSize;
            compare(settings.find("UiScalePercent").text, "100%");
            // The keyboard moves it one step at a time.
            slider.forceActiveFocus();
            // A window activated late hands the keyboard to the slider only then.
            tryVerify(() => slider.activeFocus, 5000, "the slider has the keyboard");
            for (let i = 0; i < 4; ++i) harness.key_click(w, Qt.Key_Right);
            fuzzyCompare(UiScale.scale, 1.2, 1e-6);
            compare(settings.find("UiScalePercent").text, "120%");
            compare(Theme.font_18, 21);  // 21.6 px in whole pixels
            verify(settings.find("SettingsPageTitle").font.pixelSize > before);
            // The state takes it on the window's beat, and the file with it.
            tryVerify(() => Math.abs(b.user_settings.ui_scale - 1.2) < 1e-4, 5000);
            tryVerify(() => /"ui_scale":\s*1\.2/.test(harness.data_file("settings.json")), 5000);
            harness.screenshot(w, "user-settings-scale-120");

            // Stored: a new start opens at the scale that was chosen.
            harness.restart_client();
            tryVerify(() => Math.abs(harness.bridge.user_settings.ui_scale - 1.2) < 1e-4, 10000);
        }

        // A move followed at once by closing the window is still stored: the screen never keeps
        // a scale that was not saved.
        function test_a_move_just_before_closing_is_still_stored() {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavAppearance", "AppearancePage");
            // The first commit, from the window's start, goes out with the stored scale.
            tryCompare(settings.window(), "ui_scale_commit_pending", false, 5000);
            settings.find("UiScaleSlider").forceActiveFocus();
            harness.key_click(w, Qt.Key_Left);
            fuzzyCompare(UiScale.scale, 0.95, 1e-6);
            verify(settings.window().ui_scale_commit_pending);
            settings.click(settings.find("SettingsCloseButton"));
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => Math.abs(b.user_settings.ui_scale - 0.95) < 1e-4, 5000);
            fuzzyCompare(UiScale.scale, 0.95, 1e-4);
        }
    }
}
