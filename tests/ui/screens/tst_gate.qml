import QtQuick
import QtTest
import Quorvane

// The e-mail verification gate on the real window, the real core and the loopback backend.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "VerificationGate"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }
        function cleanup() { UiScale.scale = 1.0; }

        function label_of(name) { return ui.find(ui.part(name), "ButtonLabel").text; }

        function test_a_wrong_code_shows_the_error_line_until_the_next_edit() {
            const w = ui.open(main_window, root);
            ui.sign_up("wrong_code", "hunter22", "wrong@example.org");
            tryVerify(() => ui.shown("GateCodeInput"));
            // The code field has the keyboard: the code is typed without a click.
            tryCompare(w, "activeFocusItem", ui.input("GateCodeInput"), 5000);
            harness.type_text(w, "111111");
            tryCompare(harness.bridge, "verify_code", "111111");
            ui.click("VerifyButton");
            tryVerify(() => ui.shown("GateErrorLine"), 10000);
            compare(ui.find(ui.part("GateErrorLine"), "ErrorText").text, harness.bridge.verify_error);
            verify(harness.bridge.verify_error !== "");
            compare(harness.bridge.app_screen, 1);
            compare(ui.input("GateCodeInput").text, "111111");  // the typed code stays
            waitForRendering(w.contentItem);
            harness.screenshot(w, "verification-gate-error");
            harness.type_text(w, "2");
            tryVerify(() => !ui.shown("GateErrorLine"));
        }

        function test_an_account_without_an_address_starts_at_the_address_stage() {
            harness.add_user("no_mail", "pw-123456", "", false);
            const w = ui.open(main_window, root);
            ui.type_into("UsernameField", "no_mail");
            ui.type_into("PasswordField", "pw-123456");
            ui.click("SubmitButton");
            tryCompare(harness.bridge, "app_screen", 1, 10000);
            tryVerify(() => ui.shown("GateEmailInput"));
            compare(ui.part("GateExplanation").text,
                    "Quorvane now requires a verified email. Enter yours below to get a code.");
            for (const name of ["GateEmailField", "GateEmailInput", "SendCodeButton"]) verify(ui.shown(name), name);
            for (const name of ["GateCodeField", "GateCodeInput", "VerifyButton", "ChangeEmailPrompt", "GateErrorLine"])
                verify(!ui.shown(name), name);
            compare(ui.part("GateEmailField").text, "EMAIL");
            // The address field has the keyboard when the gate opens.
            tryCompare(w, "activeFocusItem", ui.input("GateEmailInput"), 5000);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "verification-gate-address");
        }

        function test_addresses_the_application_refuses_data() {
            return [
                {tag: "blank", text: "   "},
                {tag: "no at sign", text: "ann.example.org"},
                {tag: "no full stop", text: "ann@example"},
            ];
        }
        function test_addresses_the_application_refuses(data) {
            harness.add_user("checker", "pw-123456", "", false);
            const w = ui.open(main_window, root);
            ui.type_into("UsernameField", "checker");
            ui.type_into("PasswordField", "pw-123456");
            ui.click("SubmitButton");
            tryVerify(() => ui.shown("GateEmailInput"), 10000);
            ui.type_into("GateEmailInput", data.text);
            harness.key_click(w, Qt.Key_Return);  // Enter asks for a code like the button
            tryVerify(() => ui.shown("GateErrorLine"));
            compare(ui.find(ui.part("GateErrorLine"), "ErrorText").text, "Enter a valid email address");
            compare(harness.requests_to("POST", "/auth/resend-verification"), 0);
            verify(ui.shown("SendCodeButton"));
            compare(label_of("SendCodeButton"), "Send code");
        }

        function test_change_email_goes_back_and_a_new_code_uses_the_new_address() {
            const w = ui.open(main_window, root);
            ui.sign_up("mover", "hunter22", "old@example.org");
            tryVerify(() => ui.shown("ChangeEmailPrompt"));
            ui.type_into("GateCodeInput", "12");
            mouseClick(ui.find(ui.part("ChangeEmailPrompt"), "ChangeEmailLink"));
            tryVerify(() => ui.shown("GateEmailInput"));
            compare(ui.input("GateEmailInput").text, "old@example.org");
            compare(harness.bridge.verify_code, "");
            ui.input("GateEmailInput").selectAll();
            ui.type_into("GateEmailInput", "");
            ui.input("GateEmailInput").selectAll();
            harness.type_text(w, " New@Example.ORG ");
            ui.click("SendCodeButton");
            tryVerify(() => ui.shown("GateCodeInput"), 10000);
            // The explanation quotes the address as typed.
            compare(ui.part("GateExplanation").text, "Enter the 6-digit code we sent to  New@Example.ORG .");
            compare(harness.requests_to("POST", "/auth/resend-verification"), 1);
            compare(ui.input("GateCodeInput").text, "");
            ui.type_into("GateCodeInput", harness.mailed_code("old@example.org"));
            ui.click("VerifyButton");
            tryCompare(harness.bridge, "app_screen", 2, 10000);
        }

        function test_the_code_input_takes_digits_only_and_rejects_a_mixed_insertion_whole() {
            const w = ui.open(main_window, root);
            ui.sign_up("digits", "hunter22", "digits@example.org");
            tryVerify(() => ui.shown("GateCodeInput"));
            ui.type_into("GateCodeInput", "12a 3");
            compare(ui.input("GateCodeInput").text, "123");
            harness.insert_text(w, "4x5");
            compare(ui.input("GateCodeInput").text, "123");
            harness.insert_text(w, "4567");
            compare(ui.input("GateCodeInput").text, "1234567");  // no length rule while typing
            tryCompare(harness.bridge, "verify_code", "1234567");
        }

        function test_an_empty_code_is_refused_without_a_request() {
            const w = ui.open(main_window, root);
            ui.sign_up("empty_code", "hunter22", "empty@example.org");
            tryVerify(() => ui.shown("VerifyButton"));
            compare(ui.part("VerifyButton").opacity, 0.45);
            mouseClick(ui.part("VerifyButton"));
            ui.type_into("GateCodeInput", "");
            harness.key_click(w, Qt.Key_Return);
            tryCompare(harness.bridge, "verify_error", "Enter the code from your email");
            compare(harness.requests_to("POST", "/auth/verify-email"), 0);
            tryCompare(ui.part("VerifyButton"), "opacity", 0.45);
            ui.type_into("GateCodeInput", "6");
            tryCompare(ui.part("VerifyButton"), "opacity", 1.0);
        }

        function test_log_out_works_while_a_check_runs() {
            const w = ui.open(main_window, root);
            ui.sign_up("leaver", "hunter22", "leaver@example.org");
            tryVerify(() => ui.shown("GateCodeInput"));
            harness.stall("POST", "/auth/verify-email");
            ui.type_into("GateCodeInput", "654321");
            ui.click("VerifyButton");
            tryCompare(harness.bridge, "verify_busy", true, 10000);
            tryCompare(ui.part("VerifyButton"), "opacity", 0.45);
            compare(label_of("VerifyButton"), "\u2026");
            verify(!ui.input("GateCodeInput").enabled);
            mouseClick(ui.part("LogOutLink"));
            tryCompare(harness.bridge, "app_screen", 0, 10000);
            tryVerify(() => ui.shown("SignInHost") && ui.shown("UsernameField"));
        }

        function test_the_backdrop_and_the_card_of_380() {
            const w = ui.open(main_window, root);
            ui.sign_up("pixels", "hunter22", "pixels@example.org");
            tryVerify(() => ui.shown("GateCodeInput"));
            waitForRendering(w.contentItem);
            compare(harness.pixel(w, 5, 5).toString(), "#221d2c");
            const card = ui.part("GateCard");
            compare(card.width, 380);
            const y = Math.round(card.y + card.height / 2);
            compare(harness.pixel(w, card.x - 1, y).toString(), "#221d2c");
            compare(harness.pixel(w, card.x, y).toString(), "#383045");
            compare(harness.pixel(w, card.x + 379, y).toString(), "#383045");
            compare(harness.pixel(w, card.x + 100, card.y).toString(), "#8b5cf6");  // the accent line
            // The gate's lengths do not follow the UI scale; the inputs' fonts do.
            UiScale.scale = 1.5;
            compare(card.width, 380);
            compare(ui.part("GateCodeInput").width, 316);
            compare(ui.input("GateCodeInput").font.pixelSize, 21);
            compare(ui.part("GateTitle").font.pixelSize, 20);
        }
    }
}
