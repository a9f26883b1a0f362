import QtQuick
import QtTest
import Quorvane

// The sign-in screens on the real window, the real core and the loopback backend.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "SignInScreens"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }
        function cleanup() { UiScale.scale = 1.0; }

        function test_sign_up_verify_the_code_and_reach_home() {
            const w = ui.open(main_window, root);
            compare(ui.part("SignInTitle").text, "Welcome back");
            waitForRendering(w.contentItem);
            harness.screenshot(w, "sign-in");

            ui.click("ModeLink");
            tryCompare(harness.bridge, "auth_mode", 1);
            tryCompare(ui.part("SignInTitle"), "text", "Create an account");
            ui.type_into("UsernameField", "newcomer");
            compare(harness.bridge.auth_username, "newcomer");
            ui.type_into("EmailField", "newcomer@example.org");
            ui.type_into("PasswordField", "hunter22");
            tryCompare(ui.part("SubmitButton"), "opacity", 1.0);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "sign-up");
            ui.click("SubmitButton");

            // The account has an address on record, so the gate opens at its code stage.
            tryCompare(harness.bridge, "app_screen", 1, 10000);
            tryVerify(() => ui.shown("GateCodeInput"));
            compare(ui.part("GateExplanation").text, "Enter the 6-digit code we sent to newcomer@example.org.");
            waitForRendering(w.contentItem);
            harness.screenshot(w, "verification-gate");
            const code = harness.mailed_code("newcomer@example.org");
            verify(code.length === 6, code);
            ui.type_into("GateCodeInput", code);
            ui.click("VerifyButton");
            tryCompare(harness.bridge, "app_screen", 2, 10000);
            tryVerify(() => ui.shown("HomeView"));
            verify(!ui.shown("SignInHost") && !ui.shown("EmailVerificationGate"));
        }

        function test_refused_credentials_show_the_error_line_without_retry() {
            harness.add_user("known", "right-password", "known@example.org", true);
            const w = ui.open(main_window, root);
            ui.type_into("UsernameField", "known");
            ui.type_into("PasswordField", "wrong-password");
            harness.key_click(w, Qt.Key_Return);  // Enter in a field submits the form
            tryVerify(() => ui.shown("AuthErrorLine"), 10000);
            compare(ui.find(ui.part("AuthErrorLine"), "ErrorText").text, "Invalid credentials");
            // Connecting again would not change the answer: no Retry.
            verify(!ui.shown("RetryButton"));
            waitForRendering(w.contentItem);
            harness.screenshot(w, "sign-in-error");
            // The next edit clears the error and the right password signs in.
            ui.type_into("PasswordField", "");
            const password = ui.input("PasswordField");
            password.selectAll();
            harness.type_text(w, "right-password");
            tryVerify(() => !ui.shown("AuthErrorLine"));
            ui.click("SubmitButton");
            tryCompare(harness.bridge, "app_screen", 2, 10000);
        }

        function test_a_connection_failure_offers_retry() {
            harness.add_user("cut", "pw-123456", "cut@example.org", true);
            const w = ui.open(main_window, root);
            // The backend stops answering: the form's request and the client's own question both.
            harness.drop("POST", "/auth/login");
            harness.drop("GET", "/");
            ui.type_into("UsernameField", "cut");
            ui.type_into("PasswordField", "pw-123456");
            ui.click("SubmitButton");
            tryVerify(() => ui.shown("AuthErrorLine"), 10000);
            compare(ui.find(ui.part("AuthErrorLine"), "ErrorText").text,
                    "Network error \u2014 check your connection and try again");
            verify(ui.shown("RetryButton"));
            // The card does not say "Connected to server" under it.
            tryCompare(harness.bridge, "connection_status", "Cannot reach the server");
            waitForRendering(w.contentItem);
            harness.screenshot(w, "sign-in-connection-error");
            // The backend answers again: Retry asks it, and the card says so.
            harness.clear_answers();
            mouseClick(ui.find(ui.part("RetryButton"), "RetryFace"));
            tryCompare(harness.bridge, "connection_status", "Connected to server", 10000);
            tryVerify(() => !ui.shown("AuthErrorLine"));
            // The same form signs in.
            ui.click("SubmitButton");
            tryCompare(harness.bridge, "app_screen", 2, 10000);
        }

        // A client started before its backend: the card names the address it tries and says it
        // cannot reach it, with Retry; it never says "Connected to server" until the backend
        // answers, and then it does by itself.
        function test_the_card_names_the_address_it_cannot_reach_until_the_backend_starts() {
            harness.restart_with_backend_away();
            const w = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            ui.window = w;
            const line = "Cannot reach the server at " + harness.api_url +
                         " \u2014 check that it is running and try again";
            tryVerify(() => ui.shown("AuthErrorLine"), 10000);
            compare(ui.find(ui.part("AuthErrorLine"), "ErrorText").text, line);
            compare(harness.bridge.connection_status, "Cannot reach the server");
            verify(ui.shown("RetryButton"));
            waitForRendering(w.contentItem);
            harness.screenshot(w, "sign-in-unreachable");
            // Retry while it is still away asks again and says the same.
            mouseClick(ui.find(ui.part("RetryButton"), "RetryFace"));
            tryVerify(() => ui.shown("AuthErrorLine") &&
                            ui.find(ui.part("AuthErrorLine"), "ErrorText").text === line, 10000);
            verify(harness.bridge.connection_status !== "Connected to server");

            // The backend starts: the shipped back-off asks it again, no Retry pressed.
            harness.backend_back();
            tryCompare(harness.bridge, "connection_status", "Connected to server", 15000);
            verify(!ui.shown("AuthErrorLine"));
            verify(!ui.shown("RetryButton"));
        }

        // What a proxy or a broken backend answers shows as a short text, never as markup or
        // parser output, and offers no Retry: the backend was reached.
        function test_a_reply_that_cannot_be_read_shows_a_short_text_data() {
            const unreadable = "The server sent a reply that could not be read";
            const unavailable = "The server is not available right now \u2014 try again later";
            return [
                {tag: "502 page", status: 502, body: "<html>Bad Gateway</html>", type: "text/html", shown: unavailable},
                {tag: "503 empty", status: 503, body: "", type: "text/plain", shown: unavailable},
                {tag: "503 named", status: 503, body: "Service Unavailable", type: "text/plain", shown: unavailable},
                {tag: "502 named", status: 502, body: '{"error":"Bad Gateway"}', type: "application/json", shown: unavailable},
                {tag: "404 page", status: 404, body: "<!DOCTYPE html><html><body>Not Found</body></html>", type: "text/html", shown: unreadable},
                {tag: "200 not json", status: 200, body: "Welcome to the gateway", type: "text/plain", shown: unreadable},
                {tag: "200 page", status: 200, body: "<html><body>Sign in to the Wi-Fi</body></html>", type: "text/html", shown: unreadable},
            ];
        }
        function test_a_reply_that_cannot_be_read_shows_a_short_text(data) {
            const w = ui.open(main_window, root);
            harness.answer_text("POST", "/auth/login", data.status, data.body, data.type);
            ui.type_into("UsernameField", "someone");
            ui.type_into("PasswordField", "pw-123456");
            ui.click("SubmitButton");
            tryVerify(() => ui.shown("AuthErrorLine"), 10000);
            compare(ui.find(ui.part("AuthErrorLine"), "ErrorText").text, data.shown);
            verify(!ui.shown("RetryButton"));
        }

        // A backend whose certificate does not check out: the form says so in words, and the
        // transport's own text stays out of the window.
        function test_an_untrusted_certificate_is_said_in_words() {
            harness.restart_untrusted();
            const w = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            ui.window = w;
            const untrusted = "The server's certificate is not trusted \u2014 check the server address and your network";
            // The client's own question meets the certificate first: the card says so, not "Connected".
            tryVerify(() => ui.shown("AuthErrorLine"), 10000);
            compare(ui.find(ui.part("AuthErrorLine"), "ErrorText").text, untrusted);
            compare(harness.bridge.connection_status, "Cannot reach the server");
            w.requestActivate();
            tryVerify(() => w.active);
            ui.type_into("UsernameField", "someone");
            ui.type_into("PasswordField", "pw-123456");
            ui.click("SubmitButton");
            tryVerify(() => ui.shown("AuthErrorLine"), 10000);
            compare(ui.find(ui.part("AuthErrorLine"), "ErrorText").text,
                    "The server's certificate is not trusted \u2014 check the server address and your network");
            verify(harness.bridge.connection_status.indexOf("SSL") < 0, harness.bridge.connection_status);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "sign-in-untrusted-certificate");
        }

        // Sign-up with an error line is taller than a small window: the card scrolls, and the
        // link under the form can be reached and pressed.
        function test_the_card_scrolls_when_taller_than_the_window() {
            harness.add_user("taken", "pw-123456", "taken@example.org", true);
            const w = ui.open(main_window, root);
            const scroller = ui.part("SignInScroller");
            verify(!scroller.interactive);  // sign-in fits the default window
            w.width = w.minimumWidth;
            w.height = w.minimumHeight;
            compare(w.width, 980);
            compare(w.height, 600);
            ui.click("ModeLink");
            tryCompare(harness.bridge, "auth_mode", 1);
            ui.type_into("UsernameField", "taken");
            ui.type_into("EmailField", "again@example.org");
            ui.type_into("PasswordField", "pw-123456");
            ui.click("SubmitButton");
            tryVerify(() => ui.shown("AuthErrorLine"), 10000);
            compare(ui.find(ui.part("AuthErrorLine"), "ErrorText").text, "Username taken");
            const card = ui.part("SignInCard");
            tryVerify(() => card.height > w.height);
            verify(scroller.interactive);
            const link = ui.part("ModeLink");
            compare(link.text, "Log in");
            const bottom = () => link.mapToItem(w.contentItem, 0, link.height).y;
            // At first the card's top is in view and the link below the window's edge.
            compare(card.mapToItem(w.contentItem, 0, 0).y, UiScale.space_24);
            verify(bottom() > w.height, "the link is in view before scrolling: " + bottom());
            waitForRendering(w.contentItem);
            harness.screenshot(w, "sign-up-small-window");
            // The wheel over the card scrolls it until the link is in view.
            tryVerify(() => {
                if (bottom() <= w.height) return true;
                mouseWheel(card, card.width / 2, 40, 0, -120);
                return false;
            }, 10000, "the link scrolls into view");
            waitForRendering(w.contentItem);
            harness.screenshot(w, "sign-up-small-window-scrolled");
            mouseClick(link);
            tryCompare(harness.bridge, "auth_mode", 0);
        }

        function test_tab_scrolls_the_control_it_reaches_into_view() {
            harness.add_user("taken", "pw-123456", "taken@example.org", true);
            const w = ui.open(main_window, root);
            w.width = w.minimumWidth;
            w.height = w.minimumHeight;
            ui.click("ModeLink");
            tryCompare(harness.bridge, "auth_mode", 1);
            ui.type_into("UsernameField", "taken");
            ui.type_into("EmailField", "again@example.org");
            ui.type_into("PasswordField", "pw-123456");
            harness.key_click(w, Qt.Key_Return);
            tryVerify(() => ui.shown("AuthErrorLine"), 10000);
            const scroller = ui.part("SignInScroller");
            tryVerify(() => scroller.interactive);
            compare(scroller.contentY, 0);
            // The main button lies below the window's edge; Tab walks down the form to it.
            const button = ui.part("SubmitButton");
            const bottom = () => button.mapToItem(w.contentItem, 0, button.height).y;
            // The error line's height reaches the column at its next layout pass.
            tryVerify(() => bottom() > w.height, 2000, "the button is in view at first: " + bottom());
            ui.type_into("UsernameField", "");
            tryVerify(() => {
                if (button.activeFocus) return true;
                harness.key_click(w, Qt.Key_Tab);
                return false;
            }, 5000, "Tab reaches the main button");
            const top = button.mapToItem(w.contentItem, 0, 0).y;
            verify(top >= 0 && bottom() <= w.height, "the button is out of view: " + top + " to " + bottom());
            verify(scroller.contentY > 0);
        }

        function test_a_request_in_flight_dims_and_locks_the_form() {
            harness.add_user("slow", "pw-123456", "slow@example.org", true);
            const w = ui.open(main_window, root);
            harness.stall("POST", "/auth/login");
            ui.type_into("UsernameField", "slow");
            ui.type_into("PasswordField", "pw-123456");
            ui.click("SubmitButton");
            tryCompare(harness.bridge, "auth_busy", true, 10000);
            tryCompare(ui.find(ui.part("SubmitButton"), "ButtonLabel"), "text", "\u2026");
            tryCompare(ui.part("SubmitButton"), "opacity", 0.45);
            verify(!ui.input("UsernameField").enabled);
            tryCompare(ui.part("UsernameField").box, "opacity", 0.45);
            compare(ui.find(ui.part("UsernameField"), "FieldCaption").opacity, 1.0);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "sign-in-busy");
        }

        function test_the_forgot_password_road_sets_a_new_password() {
            harness.add_user("forgetful", "old-password", "forgetful@example.org", true);
            const w = ui.open(main_window, root);
            ui.click("ForgotPasswordLink");
            tryCompare(harness.bridge, "auth_mode", 2);
            tryCompare(ui.part("SignInTitle"), "text", "Reset password");
            verify(!ui.shown("UsernameField") && !ui.shown("PasswordField") && !ui.shown("ForgotPasswordLink"));
            verify(ui.shown("EmailField"));
            // A field that came with a change of mode starts without the keyboard.
            verify(!ui.input("EmailField").activeFocus);
            compare(ui.find(ui.part("SubmitButton"), "ButtonLabel").text, "Send reset code");
            ui.type_into("EmailField", "forgetful@example.org");
            ui.click("SubmitButton");

            tryCompare(harness.bridge, "auth_reset_code_sent", true, 10000);
            tryVerify(() => ui.shown("VerificationCodeField") && ui.shown("ConfirmPasswordField"));
            // The mailed code is what is typed next: its field has the keyboard.
            tryCompare(w, "activeFocusItem", ui.input("VerificationCodeField"), 5000);
            // An on-screen keyboard offers digits for the code alone.
            compare(ui.input("VerificationCodeField").inputMethodHints, Qt.ImhDigitsOnly);
            compare(ui.input("PasswordField").inputMethodHints, Qt.ImhNone);
            compare(ui.part("PasswordField").label, "NEW PASSWORD");
            compare(ui.part("PasswordField").placeholder, "At least 6 characters");
            compare(ui.find(ui.part("SubmitButton"), "ButtonLabel").text, "Set new password");
            tryCompare(ui.part("SubmitButton"), "opacity", 0.45);  // three texts still empty
            waitForRendering(w.contentItem);
            harness.screenshot(w, "password-reset");
            ui.type_into("VerificationCodeField", harness.mailed_code("forgetful@example.org"));
            ui.type_into("PasswordField", "new-password");
            ui.type_into("ConfirmPasswordField", "new-password");
            tryCompare(ui.part("SubmitButton"), "opacity", 1.0);
            ui.click("SubmitButton");

            // Back at sign-in: the new password works.
            tryCompare(harness.bridge, "auth_mode", 0, 10000);
            tryVerify(() => ui.shown("ForgotPasswordLink"));
            ui.type_into("UsernameField", "forgetful");
            ui.type_into("PasswordField", "new-password");
            ui.click("SubmitButton");
            tryCompare(harness.bridge, "app_screen", 2, 10000);
        }

        function test_fields_shown_by_mode_data() {
            return [
                {tag: "sign in", mode: 0, sent: false, shown: ["UsernameField", "PasswordField", "ForgotPasswordLink"], button: "Log in", link: "Sign up"},
                {tag: "sign up", mode: 1, sent: false, shown: ["UsernameField", "DisplayNameField", "EmailField", "PasswordField"], button: "Create account", link: "Log in"},
                {tag: "reset", mode: 2, sent: false, shown: ["EmailField"], button: "Send reset code", link: "Back to log in"},
                {tag: "reset, code sent", mode: 2, sent: true, shown: ["EmailField", "VerificationCodeField", "PasswordField", "ConfirmPasswordField"], button: "Set new password", link: "Back to log in"},
                {tag: "unknown mode", mode: 7, sent: false, shown: ["UsernameField", "EmailField", "PasswordField"], button: "Log in", link: "Sign up"},
            ];
        }
        function test_fields_shown_by_mode(data) {
            harness.add_user("table", "pw-123456", "table@example.org", true);
            ui.open(main_window, root);
            if (data.sent) {
                harness.bridge.set_auth_mode(2);
                tryVerify(() => ui.shown("EmailField"));
                ui.type_into("EmailField", "table@example.org");
                ui.click("SubmitButton");
                tryCompare(harness.bridge, "auth_reset_code_sent", true, 10000);
            }
            harness.bridge.set_auth_mode(data.mode);
            tryCompare(harness.bridge, "auth_mode", data.mode);
            const all = ["UsernameField", "DisplayNameField", "EmailField", "VerificationCodeField",
                         "PasswordField", "ConfirmPasswordField", "ForgotPasswordLink"];
            for (const name of all)
                compare(ui.shown(name), data.shown.indexOf(name) >= 0, name);
            compare(ui.find(ui.part("SubmitButton"), "ButtonLabel").text, data.button);
            compare(ui.part("ModeLink").text, data.link);
        }

        function test_the_button_needs_every_required_text_but_enter_always_submits() {
            const w = ui.open(main_window, root);
            ui.type_into("UsernameField", "a");
            const button = ui.part("SubmitButton");
            compare(button.opacity, 0.45);
            mouseClick(button);
            wait(0);
            compare(harness.requests_to("POST", "/auth/login"), 0);
            compare(harness.bridge.auth_busy, false);
            // Enter goes to the application, which judges the form: it names the missing password.
            // (The dim button took no click, so the click gave the keyboard to the window: back to
            // the field first.)
            mouseClick(ui.input("UsernameField"));
            harness.key_click(w, Qt.Key_Return);
            tryVerify(() => harness.bridge.auth_password_error !== "");
            tryVerify(() => ui.find(ui.part("PasswordField"), "FieldError") !== null && ui.part("PasswordField").has_error);
            compare(harness.requests_to("POST", "/auth/login"), 0);
        }

        function test_the_main_button_follows_the_pointer() {
            const w = ui.open(main_window, root);
            ui.type_into("UsernameField", "pointer");
            ui.type_into("PasswordField", "pw-123456");
            const button = ui.part("SubmitButton");
            const face = ui.find(button, "ButtonFace");
            tryVerify(() => Qt.colorEqual(face.color, "#7c4de8"));
            mouseMove(button, button.width / 2, button.height / 2);
            tryVerify(() => Qt.colorEqual(face.color, "#8b5cf6"));
            // The pointer over a button is a hand.
            let area = null;
            for (let i = 0; i < button.children.length; ++i) if ("cursorShape" in button.children[i]) area = button.children[i];
            tryCompare(area, "cursorShape", Qt.PointingHandCursor);
            mousePress(button, button.width / 2, button.height / 2);
            tryVerify(() => Qt.colorEqual(face.color, "#6939d1"));
            mouseRelease(button, button.width / 2, button.height / 2);
            tryVerify(() => harness.requests_to("POST", "/auth/login") === 1, 10000);  // the click submitted
            tryVerify(() => ui.shown("AuthErrorLine"), 10000);  // no such account
            mouseMove(w.contentItem, 5, 5);
            tryVerify(() => Qt.colorEqual(face.color, "#7c4de8"));
        }

        // The font engines the program makes while the screen loads are the ones its texts use:
        // a style missing from the list is made before the first frame after all.
        function test_the_fonts_made_ahead_are_the_screens_own() {
            const w = ui.open(main_window, root);
            const used = new Set();
            const walk = (item) => {
                if (!item.visible) return;
                if (item.font !== undefined && item.text !== undefined && item.text !== "")
                    used.add(item.font.family + "/" + item.font.pixelSize + "/" + item.font.weight);
                for (let i = 0; i < item.children.length; ++i) walk(item.children[i]);
            };
            walk(ui.part("SignInCard"));
            compare(Array.from(used).sort(), harness.first_screen_fonts().sort());
        }

        function test_display_name_enter_submits_nothing() {
            const w = ui.open(main_window, root);
            harness.bridge.set_auth_mode(1);
            tryVerify(() => ui.shown("DisplayNameField"));
            ui.type_into("DisplayNameField", "Newcomer");
            harness.key_click(w, Qt.Key_Return);
            wait(0);
            compare(harness.bridge.auth_username_error, "");
            compare(harness.bridge.auth_busy, false);
            compare(harness.bridge.auth_display_name, "Newcomer");
        }

        SignalSpy { id: edits; signalName: "edited" }

        function test_a_text_the_state_writes_back_is_not_an_edit() {
            const w = ui.open(main_window, root);
            const field = ui.part("UsernameField");
            edits.target = field;
            edits.clear();
            // The state keeps the user name without leading white space and writes it back.
            ui.type_into("UsernameField", " ");
            compare(edits.count, 1);
            tryCompare(ui.input("UsernameField"), "text", "");
            harness.type_text(w, "bob ");
            tryCompare(harness.bridge, "auth_username", "bob ");
            compare(edits.count, 5);
            compare(ui.input("UsernameField").text, "bob ");
        }

        function test_a_placeholder_shows_only_while_empty_and_unfocused() {
            ui.open(main_window, root);
            // The user name has the keyboard from the start: no hint in it, the password's shows.
            verify(!ui.find(ui.part("UsernameField"), "InputPlaceholder").active);
            const field = ui.part("PasswordField");
            verify(ui.find(field, "InputPlaceholder").active);
            mouseClick(field.box.text_input);
            tryVerify(() => !ui.find(field, "InputPlaceholder").active);
            compare(field.box.text_input.text, "");
            tryVerify(() => ui.find(field, "InputFrame").border.color.toString() === "#8b5cf6");
            // Left empty, the user name shows its hint again.
            verify(ui.find(ui.part("UsernameField"), "InputPlaceholder").active);
        }

        // What is typed as soon as the screen shows goes into the user name; Tab goes on to the
        // password, and the window's keys still work from the field.
        function test_the_user_name_has_the_keyboard_when_the_screen_opens() {
            const w = ui.open(main_window, root);
            compare(w.activeFocusItem, ui.input("UsernameField"));
            harness.type_text(w, "bob");
            tryCompare(harness.bridge, "auth_username", "bob");
            harness.key_click(w, Qt.Key_Tab);
            compare(w.activeFocusItem, ui.input("PasswordField"));
            harness.type_text(w, "pw");
            tryCompare(harness.bridge, "auth_password", "pw");
            compare(harness.bridge.auth_username, "bob");
        }

        function test_a_field_that_comes_back_shows_the_window_text() {
            ui.open(main_window, root);
            ui.type_into("UsernameField", "keeper");
            harness.bridge.set_auth_mode(2);
            tryVerify(() => !ui.shown("UsernameField"));
            harness.bridge.set_auth_mode(0);
            tryVerify(() => ui.shown("UsernameField"));
            compare(ui.input("UsernameField").text, "keeper");
            verify(!ui.input("UsernameField").activeFocus);
        }

        function test_the_window_background_and_card_widths() {
            const w = ui.open(main_window, root);
            waitForRendering(w.contentItem);
            compare(harness.pixel(w, 5, 5).toString(), "#221d2c");
            const card = ui.part("SignInCard");
            compare(card.width, 420);
            // The card's left border and the backdrop beside it, on the rendered frame.
            const y = Math.round(card.y + card.height / 2);
            compare(harness.pixel(w, card.x - 1, y).toString(), "#221d2c");
            compare(harness.pixel(w, card.x, y).toString(), "#383045");
            compare(harness.pixel(w, card.x + 419, y).toString(), "#383045");
            // At scale 1.5 the card keeps its width and the rows narrow to 324.
            UiScale.scale = 1.5;
            compare(card.width, 420);
            compare(ui.part("UsernameField").width, 324);
            compare(ui.part("SignInTitle").font.pixelSize, 36);
        }

        function test_a_password_input_discloses_no_value() {
            const w = ui.open(main_window, root);
            ui.type_into("UsernameField", "visible");
            ui.type_into("PasswordField", "secret-pw");
            const values = harness.accessible_values(w);
            verify(values.indexOf("visible") >= 0, values);  // a plain input tells its text
            for (const value of values) verify(value.indexOf("secret") < 0, "assistive technology reads " + value);
            compare(harness.accessible_text(ui.find(ui.part("PasswordField"), "FieldCaption"), "name"), "PASSWORD");
        }

        // The saved scale (written with the account's values once signed in) becomes the UI's
        // scale; the other tests run the shipped 1.0.
        function test_the_saved_ui_scale_becomes_the_ui_scale() {
            harness.restart_with_files({"settings.json": '{"ui_scale": 1.25}'});
            harness.add_user("scaled", "pw-123456", "scaled@example.org", true);
            ui.open(main_window, root);
            compare(UiScale.scale, 1.0);
            ui.type_into("UsernameField", "scaled");
            ui.type_into("PasswordField", "pw-123456");
            ui.click("SubmitButton");
            tryCompare(harness.bridge, "app_screen", 2, 10000);
            tryCompare(harness.bridge.user_settings, "ui_scale", 1.25);
            tryCompare(UiScale, "scale", 1.25);
            compare(UiScale.space_32, 40);
        }

        function test_the_window_keeps_its_size_limits() {
            const w = ui.open(main_window, root);
            // The user name holds the keyboard from the start.
            compare(w.activeFocusItem, ui.input("UsernameField"));
            compare(w.width, 1180);
            compare(w.height, 760);
            compare(w.minimumWidth, 980);
            compare(w.minimumHeight, 600);
        }

        function test_a_click_that_no_input_takes_gives_the_shortcuts_the_keyboard_back() {
            const w = ui.open(main_window, root);
            ui.type_into("UsernameField", "focus");
            compare(w.activeFocusItem, ui.input("UsernameField"));
            ui.click("ModeLink");  // a link beside the input leaves it the keyboard
            tryVerify(() => ui.shown("EmailField"));
            compare(w.activeFocusItem, ui.input("UsernameField"));
            mouseClick(w.contentItem, 20, 20);  // the background, beside the card
            compare(w.activeFocusItem.objectName, "ShortcutScope");
            harness.key_click(w, Qt.Key_Escape);  // reaches the window now, and changes nothing here
            compare(w.activeFocusItem.objectName, "ShortcutScope");
            mouseClick(ui.input("UsernameField"));
            compare(w.activeFocusItem, ui.input("UsernameField"));
            compare(ui.input("UsernameField").text, "focus");
        }
    }
}
