import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The password change and the session of the My Account tab, and the Privacy & Security page, on
// the real core: each rule of a new password, a change the backend takes and one it refuses, every
// switch and its refusal putting it back, two toasts taking turns, the two cycling buttons, and
// "Log out".
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    // Every toast the window showed while watched, in order.
    property var toasts_seen: []
    Connections {
        id: toast_watch
        target: null
        function onToast_textChanged() { if (toast_watch.target.toast_text !== "") root.toasts_seen.push(toast_watch.target.toast_text); }
    }

    TestCase {
        id: test
        name: "AccountAndPrivacy"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }
        property SettingsDriver settings: SettingsDriver { test: test; ui: test.ui }

        function init() { harness.restart(); }

        function password_status() {
            const line = settings.part("PasswordStatusLine");
            return line ? line.text : "";
        }

        function fill_password(current, next, confirm) {
            for (const [field, text] of [["CurrentPasswordField", current], ["NewPasswordField", next],
                                         ["ConfirmPasswordField", confirm]])
                settings.replace_text(field, text);
        }

        function test_each_rule_of_a_new_password_then_the_change_data() {
            return [{tag: "no current password", current: "", next: "", confirm: "",
                     says: "Enter your current password"},
                    {tag: "too short", current: "secret-pass-1", next: "abcde", confirm: "abcde",
                     says: "New password must be at least 6 characters"},
                    {tag: "not confirmed", current: "secret-pass-1", next: "abcdef", confirm: "abcdeg",
                     says: "Passwords don't match"},
                    {tag: "unchanged", current: "secret-pass-1", next: "secret-pass-1", confirm: "secret-pass-1",
                     says: "New password must be different from the current one"}];
        }
        function test_each_rule_of_a_new_password_then_the_change(data) {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            fill_password(data.current, data.next, data.confirm);
            settings.click(settings.find("ChangePasswordButton"));
            tryVerify(() => password_status() === data.says, 5000, data.says);
            compare(String(settings.part("PasswordStatusLine").color), String(Theme.error));
            compare(harness.requests_to("POST", "/auth/change-password"), 0);
            // The masked inputs keep what was typed.
            compare(settings.input("ConfirmPasswordField").text, data.confirm);
            compare(settings.input("ConfirmPasswordField").echoMode, TextInput.Password);

            // Put right, it goes through: the texts are emptied and the toast says so.
            fill_password("secret-pass-1", "new-pass-22", "new-pass-22");
            settings.click(settings.find("ChangePasswordButton"));
            tryVerify(() => password_status() === "Password changed", 10000);
            compare(String(settings.part("PasswordStatusLine").color), String(Theme.success));
            tryCompare(b, "toast_text", "Password changed");
            for (const field of ["CurrentPasswordField", "NewPasswordField", "ConfirmPasswordField"])
                tryCompare(settings.input(field), "text", "", 5000, field);
            harness.screenshot(w, "password-changed-" + data.tag.replace(/ /g, "-"));
        }

        function test_a_wrong_current_password_is_reported_and_the_texts_stay() {
            settings.signed_in(main_window, root, "writer");
            settings.open_settings();
            fill_password("not-my-password", "new-pass-22", "new-pass-22");
            settings.click(settings.find("ChangePasswordButton"));
            tryVerify(() => password_status().indexOf("Current password is wrong") >= 0, 10000);
            compare(settings.input("NewPasswordField").text, "new-pass-22");
        }

        function test_log_out_returns_to_sign_in() {
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.click(settings.find("LogOutButton"));
            tryCompare(b, "app_screen", 0, 10000);
            tryVerify(() => ui.shown("SignInHost"), 10000);
            verify(settings.window() === null);
        }

        // Each switch shows the state's value; a click moves it once the state has the new value,
        // and a refusal of the backend puts it back and says why on the page.
        function test_each_switch_and_a_refusal_putting_it_back_data() {
            return [{tag: "chat history", row: "StoreHistoryRow", prop: "privacy_store_chat_history", remote: true},
                    {tag: "padding", row: "PaddingRow", prop: "pad_messages", remote: false},
                    {tag: "hide online", row: "HideOnlineRow", prop: "privacy_hide_online_status", remote: true},
                    {tag: "activity", row: "ShareActivityRow", prop: "share_activity", remote: false},
                    {tag: "friends-only", row: "FriendsOnlyRow", prop: "privacy_friends_only_dms", remote: true},
                    {tag: "discoverable", row: "DiscoverableRow", prop: "privacy_discoverable", remote: true}];
        }
        function test_each_switch_and_a_refusal_putting_it_back(data) {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavPrivacy", "PrivacySettingsPage");
            const row = settings.find(data.row);
            const knob = Tree.find(row, "SwitchKnob");
            const area = b.user_settings;
            const start = area[data.prop];
            compare(row.checked, start);
            compare(knob.x, start ? 21 : 3);

            settings.click(Tree.find(row, "Switch"));
            tryCompare(area, data.prop, !start, 10000);
            tryCompare(row, "checked", !start);
            tryCompare(knob, "x", start ? 3 : 21, 2000);
            if (!data.remote) {
                // A setting of this computer: kept in the settings file.
                tryVerify(() => harness.data_file("settings.json").indexOf(data.prop === "pad_messages"
                                                                             ? "e2ee_pad_messages" : "share_activity") >= 0);
                return;
            }
            tryVerify(() => b.toast_text !== "", 10000);
            harness.screenshot(w, "privacy-" + data.tag.replace(/ /g, "-"));

            harness.answer("PATCH", "/users/me", 500, '{"error":"Settings are locked"}');
            settings.click(Tree.find(row, "Switch"));
            tryVerify(() => settings.part("PrivacyStatusLine") !== null, 10000);
            verify(settings.part("PrivacyStatusLine").text.indexOf("Settings are locked") >= 0);
            compare(String(settings.part("PrivacyStatusLine").color), String(Theme.error));
            tryCompare(area, data.prop, !start, 10000);
            tryCompare(row, "checked", !start);
        }

        // Two notices in a row: the second waits for the first to have its time, and each is seen.
        function test_a_toast_waits_for_the_one_shown_before_it() {
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavPrivacy", "PrivacySettingsPage");
            root.toasts_seen = [];
            toast_watch.target = b;
            const row = settings.find("PaddingRow");
            const off = "Message padding off \u2014 the server can see lengths", on = "Message padding on \u2014 lengths hidden";
            settings.click(Tree.find(row, "Switch"));
            tryCompare(b.user_settings, "pad_messages", false, 10000);
            settings.click(Tree.find(row, "Switch"));
            tryCompare(b.user_settings, "pad_messages", true, 10000);
            // The second has not replaced the first.
            verify(b.toast_text !== on, b.toast_text);
            const seen = root.toasts_seen;
            tryVerify(() => seen.indexOf(off) >= 0 && seen.indexOf(on) > seen.indexOf(off), 20000,
                      "both are shown, in turn");
            toast_watch.target = null;
        }

        function test_the_cycling_buttons_the_badge_and_the_activity_lines() {
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavPrivacy", "PrivacySettingsPage");
            const policy = settings.find("RequestPolicyButton");
            tryCompare(policy, "label", "Who can request: Everyone", 5000);
            for (const label of ["Shared servers only", "Nobody", "Everyone"]) {
                settings.click(policy);
                tryCompare(policy, "label", "Who can request: " + label, 10000);
            }
            const presence = settings.find("PresenceButton");
            tryCompare(presence, "label", "Status: Online", 5000);
            settings.click(presence);
            tryCompare(presence, "label", "Status: Idle", 10000);

            // No badge reads "none"; no staff notice for an ordinary account.
            verify(settings.part("PrivacyBadgeNone") !== null);
            verify(settings.part("PrivacyBadge") === null);
            verify(settings.part("StaffPrivilegesNotice") === null);
            // The note on the chat header's Store switch says what pressing it says.
            compare(settings.part("PerChatStoreNote").text,
                    "Per-chat Store ON/OFF in the DM header is not available: every chat follows Chat history storage above.");
            // Sharing on shows one of the two activity lines; off, neither.
            compare(settings.part("DetectedAppLine") !== null || settings.part("NoAppDetectedText") !== null,
                    b.user_settings.share_activity);
            settings.click(Tree.find(settings.find("ShareActivityRow"), "Switch"));
            tryCompare(b.user_settings, "share_activity", false, 5000);
            tryVerify(() => settings.part("DetectedAppLine") === null && settings.part("NoAppDetectedText") === null);
            // The switch's toast, set in the same step as the switch, sits over the bottom of the
            // page where the next button is: it is waited out as a user would.
            tryCompare(b, "toast_text", "", 15000);

            settings.click(settings.find("SignOutOthersButton"));
            tryVerify(() => b.toast_text.indexOf("other session(s)") >= 0, 10000);
        }
    }
}
