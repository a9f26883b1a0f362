import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The profile editor of the My Account tab on the real core: typing the three texts and saving
// them, a save the backend refuses, one save at a time, the avatar colour, and a photo uploaded
// through the file dialog and removed again.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "ProfileEditor"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }
        property SettingsDriver settings: SettingsDriver { test: test; ui: test.ui }

        function init() { harness.restart(); }

        function status_text() {
            const line = settings.part("ProfileEditorPart");
            return line ? line.text : "";
        }

        function test_typed_texts_are_saved_and_shown_after_reopening() {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            // The fields start from the account.
            tryVerify(() => b.home.own_display_name !== "" && settings.input("DisplayNameField").text === b.home.own_display_name, 5000);
            settings.replace_text("DisplayNameField", "Writer Two");
            settings.type_into("StatusMessageField", "On deadline");
            settings.type_into("BioField", "Writes things.");
            // Every key went to the state as the whole text, and the fields kept what was typed.
            tryCompare(b.user_settings, "profile_edit_display_name", "Writer Two");
            tryCompare(b.user_settings, "profile_edit_bio", "Writes things.");
            compare(settings.input("StatusMessageField").text, "On deadline");

            settings.click(settings.find("Swatch3"));
            tryCompare(b.user_settings, "profile_edit_color_index", 3);
            verify(settings.find("Swatch3").selected);
            settings.click(settings.find("SaveProfileButton"));
            tryVerify(() => status_text() === "Profile saved", 10000, "Profile saved");
            const line = settings.part("ProfileEditorPart");
            compare(String(line.color), String(Theme.success));
            compare(b.home.own_display_name, "Writer Two");
            harness.screenshot(w, "profile-editor-saved");

            // Closed and opened again: the saved values, and the result line is gone.
            settings.click(settings.find("SettingsCloseButton"));
            tryCompare(b, "app_screen", 2, 10000);
            settings.open_settings();
            tryCompare(settings.input("DisplayNameField"), "text", "Writer Two", 5000);
            compare(settings.input("StatusMessageField").text, "On deadline");
            compare(settings.input("BioField").text, "Writes things.");
            verify(settings.part("ProfileEditorPart") === null);
            compare(b.user_settings.profile_edit_color_index, 3);
        }

        function test_a_refused_save_says_why_and_keeps_the_typing() {
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            tryVerify(() => b.home.own_display_name !== "" && settings.input("DisplayNameField").text === b.home.own_display_name, 5000);
            const name = b.home.own_display_name;
            harness.answer("PATCH", "/users/me", 400, '{"error":"Display name is taken"}');
            settings.type_into("StatusMessageField", "busy");
            settings.click(settings.find("SaveProfileButton"));
            tryVerify(() => status_text().indexOf("Display name is taken") >= 0, 10000);
            compare(String(settings.part("ProfileEditorPart").color), String(Theme.error));
            compare(settings.input("StatusMessageField").text, "busy");
            compare(b.home.own_display_name, name);

            // Blank after trimming: refused before anything is sent.
            harness.clear_answers();
            const sent = harness.requests_to("PATCH", "/users/me");
            settings.replace_text("DisplayNameField", "   ");
            settings.click(settings.find("SaveProfileButton"));
            tryVerify(() => status_text() === "Display name can't be empty", 5000, "Display name can't be empty");
            compare(harness.requests_to("PATCH", "/users/me"), sent);

            // Longer than a name may be: the backend refuses it, and the typing stays.
            const long_name = "Writer ".repeat(37);  // 259 characters
            settings.replace_text("DisplayNameField", long_name);
            settings.click(settings.find("SaveProfileButton"));
            tryVerify(() => status_text().indexOf("longer than 256 characters") >= 0, 10000, status_text());
            compare(settings.input("DisplayNameField").text, long_name);
            compare(b.home.own_display_name, name);
        }

        // While a save waits for its answer the button takes no second press.
        function test_save_waits_for_its_answer() {
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            tryVerify(() => b.home.own_display_name !== "" && settings.input("DisplayNameField").text === b.home.own_display_name, 5000);
            // The sign-in's own writes to the account are done: count from here.
            tryVerify(() => harness.has_published_key("writer"), 10000);
            const before = harness.requests_to("PATCH", "/users/me");
            harness.stall("PATCH", "/users/me");
            const button = settings.find("SaveProfileButton");
            settings.click(button);
            tryCompare(b.user_settings, "profile_save_busy", true, 5000);
            tryVerify(() => harness.requests_to("PATCH", "/users/me") === before + 1, 5000, "the save reaches the backend");
            verify(!button.enabled);
            settings.click(button);
            // A step taken after the click: had the click sent a save, it would have gone first.
            b.user_settings.set_user_settings_tab(0);
            b.user_settings.profile_bio_edited("later");
            tryCompare(b.user_settings, "profile_edit_bio", "later", 5000);
            compare(harness.requests_to("PATCH", "/users/me"), before + 1);
            verify(b.user_settings.profile_save_busy);
        }

        function test_a_photo_is_uploaded_and_removed() {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            verify(settings.part("RemovePhotoLink") === null);
            const upload = settings.find("UploadPhotoButton");
            compare(upload.label, "Upload photo");

            // Too large: refused with the reason, the button free again.
            harness.choose_file(harness.write_image_file("big.png", 64, 64, 2097153));
            settings.click(upload);
            tryVerify(() => status_text() === "Image must be smaller than 2MB", 10000, "Image must be smaller than 2MB");
            compare(upload.label, "Upload photo");

            harness.choose_file(harness.write_image_file("me.png", 64, 64, 0));
            settings.click(upload);
            tryVerify(() => status_text() === "Photo updated", 10000, "Photo updated");
            tryVerify(() => settings.part("RemovePhotoLink") !== null, 5000);
            verify(b.user_settings.account_has_avatar);
            tryVerify(() => settings.find("ProfileAvatar").has_photo, 10000);
            harness.screenshot(w, "profile-editor-photo");

            settings.click(settings.part("RemovePhotoLink"));
            tryVerify(() => status_text() === "Photo removed", 10000, "Photo removed");
            tryVerify(() => settings.part("RemovePhotoLink") === null, 5000);
            verify(!b.user_settings.account_has_avatar);

            // A closed dialog changes nothing.
            harness.choose_file("");
            const shown = harness.file_dialogs_shown();
            settings.click(upload);
            tryVerify(() => harness.file_dialogs_shown() === shown + 1, 5000);
            tryVerify(() => status_text() === "", 5000, "the pick cleared the result line");
            // The dialog's empty answer reaches the state after it was counted as shown.
            tryCompare(upload, "label", "Upload photo", 5000);
        }
    }
}
