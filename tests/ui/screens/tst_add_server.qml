import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The add-server dialog and the invite scanner over it, on the real window against the real core
// and the loopback backend. The scanner's camera plays picture files through the client's own
// scan (QR codes drawn by qrencode, read by the client's decoder), or is the client's own camera
// layer on this machine without a camera; the states test reports for the camera directly.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "AddServerDialog"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }
        function cleanup() { UiScale.scale = 1.0; }

        function open_home(name) {
            harness.add_user(name, "secret-pass-1", name + "@example.org", true);
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited(name);
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => ui.shown("HomeView"));
            return w;
        }


        function open_dialog() {
            mouseClick(ui.part("RailAddServerButton"));
            tryCompare(harness.bridge.home, "add_server_open", true);
            tryVerify(() => ui.shown("AddServerDialog"));
        }

        // Clicks into a field until it holds the focus, then selects all of its text.
        function focus_field(w, name) {
            const input = ui.part(name);
            verify(input, name);
            tryVerify(() => {
                if (!input.activeFocus) mouseClick(input);
                return input.activeFocus;
            }, 5000, name + " takes the focus");
            input.selectAll();
            return input;
        }

        function test_create_a_server_from_the_rail() {
            const w = open_home("founder");
            const b = harness.bridge;
            open_dialog();
            // The name field has the keyboard on opening, so its hint is hidden; the code's shows.
            tryCompare(w, "activeFocusItem", ui.part("ServerNameInput"), 5000);
            verify(!ui.shown("ServerNamePlaceholder"));
            verify(ui.shown("InviteCodePlaceholder"));
            verify(!ui.shown("AddServerNotice"));
            compare(harness.accessible_text(ui.part("AddServerTitle"), "name"), "ADD SERVER");
            const card = ui.part("AddServerCard");
            compare(card.width, 340);
            compare(card.x, (w.width - 340) / 2);
            compare(card.y, (w.height - card.height) / 2);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "add-server");

            const name = ui.part("ServerNameInput");
            // A blank name is refused in the notice line, with no request; the card grows by
            // the notice and one spacing at its foot, and nothing above the notice moves.
            const plain_height = card.height;
            const plain_y = card.y;
            const field_at = () => name.mapToItem(w.contentItem, 0, 0);
            const button = ui.part("JoinServerButton");
            const button_at = () => button.mapToItem(w.contentItem, 0, 0);
            const field_before = field_at();
            const button_before = button_at();
            harness.type_text(w, "   ");
            tryCompare(b.home, "add_server_name", "   ");
            harness.key_click(w, Qt.Key_Return);
            tryVerify(() => ui.shown("AddServerNotice"));
            const notice = ui.part("AddServerNotice");
            compare(ui.find(notice, "AddServerNoticeText").text, "Enter a server name");
            compare(b.home.server_error, "Enter a server name");
            tryVerify(() => card.height === plain_height + notice.implicitHeight + 10, 5000,
                      card.height + " after " + plain_height + " with a notice of " + notice.implicitHeight);
            compare(card.y, plain_y);
            compare([field_at().x, field_at().y], [field_before.x, field_before.y]);
            compare([button_at().x, button_at().y], [button_before.x, button_before.y]);
            compare(harness.requests_to("POST", "/servers"), 0);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "add-server-blank-name");

            // A padded name goes out trimmed; the dialog closes with the toast and the rail
            // shows the new server.
            harness.type_text(w, "Team  ");
            tryCompare(b.home, "add_server_name", "   Team  ");
            mouseClick(ui.part("CreateServerButton"));
            tryCompare(b, "toast_text", "Server created", 10000);
            compare(b.home.add_server_open, false);
            compare(harness.requests_to("POST", "/servers"), 1);
            tryVerify(() => !ui.shown("AddServerDialog"));
            tryVerify(() => Tree.find_all(w.contentItem, "ServerRow").length === 1, 10000);
            compare(Tree.find_all(w.contentItem, "ServerRow")[0].initial, "T");

            // Reopened, the name is gone and so is the notice; what is typed at once is the name.
            open_dialog();
            compare(ui.part("ServerNameInput").text, "");
            verify(!ui.shown("AddServerNotice"));
            tryCompare(w, "activeFocusItem", ui.part("ServerNameInput"), 5000);
            harness.type_text(w, "Second");
            tryCompare(b.home, "add_server_name", "Second");
        }

        function test_join_by_code_after_a_failed_join() {
            harness.add_user("host", "secret-pass-1", "host@example.org", true);
            harness.add_server("host", "Harbor", "harbor-code");
            const w = open_home("guest");
            const b = harness.bridge;
            open_dialog();

            // An unknown code: the backend's text shows under the buttons, the dialog stays.
            focus_field(w, "InviteCodeInput");
            harness.type_text(w, "nope");
            tryCompare(b.home, "add_server_join_code", "nope");
            mouseClick(ui.part("JoinServerButton"));
            tryVerify(() => ui.shown("AddServerNotice"), 10000);
            verify(b.home.server_error !== "");
            verify(b.home.add_server_open);

            // "Close" keeps the code for the next opening; the notice of the failed join goes.
            mouseClick(ui.part("CloseAddServerButton"));
            tryCompare(b.home, "add_server_open", false);
            tryVerify(() => !ui.shown("AddServerDialog"));
            open_dialog();
            compare(ui.part("InviteCodeInput").text, "nope");
            verify(!ui.shown("AddServerNotice"));
            compare(b.home.server_error, "");

            // A pasted invite link with blanks and a trailing "/" joins with its code.
            focus_field(w, "InviteCodeInput");
            harness.insert_text(w, "  quorvane://invite/harbor-code/ ");
            tryCompare(b.home, "add_server_join_code", "  quorvane://invite/harbor-code/ ");
            harness.key_click(w, Qt.Key_Return);
            tryCompare(b, "toast_text", "Joined server", 10000);
            compare(b.home.add_server_open, false);
            compare(b.home.add_server_join_code, "");
            compare(b.home.server_error, "");
            tryVerify(() => Tree.find_all(w.contentItem, "ServerRow").length === 1, 10000);
        }

        // The link the client copies ("ozmira://join/" and the code), pasted into the field, joins
        // with its code as written.
        function test_join_with_a_copied_join_link() {
            harness.add_user("host", "secret-pass-1", "host@example.org", true);
            harness.add_server("host", "Cove", "Cove-Code7");
            const w = open_home("guest");
            const b = harness.bridge;
            open_dialog();
            focus_field(w, "InviteCodeInput");
            harness.insert_text(w, "ozmira://join/Cove-Code7");
            tryCompare(b.home, "add_server_join_code", "ozmira://join/Cove-Code7");
            mouseClick(ui.part("JoinServerButton"));
            tryCompare(b, "toast_text", "Joined server", 10000);
            compare(b.home.add_server_open, false);
            compare(b.home.server_error, "");
            tryVerify(() => Tree.find_all(w.contentItem, "ServerRow").length === 1, 10000);
            compare(harness.requests_to("POST", "/servers/join"), 1);
        }

        function test_scan_dialog_states() {
            harness.add_user("host", "secret-pass-1", "host@example.org", true);
            harness.add_server("host", "Harbor", "harbor-code");
            const w = open_home("scanner");
            const b = harness.bridge;
            open_dialog();

            // "Scan QR" opens the scanner over the add-server dialog, blank until a picture comes.
            mouseClick(ui.part("ScanInviteButton"));
            tryCompare(b.home, "scan_invite_open", true);
            tryVerify(() => ui.shown("ScanInviteDialog"));
            verify(ui.shown("AddServerDialog"));
            const camera = ui.part("ScanInviteCamera");
            verify(camera);
            verify(ui.shown("ScanInviteHint"));
            verify(!ui.shown("ScanInviteError"));
            verify(!ui.shown("ScanInviteFallbackHint"));
            compare(camera.source.toString(), "");
            compare(camera.width, 280);
            compare(camera.height, 210);
            const card = ui.part("ScanInviteCard");
            compare(card.width, 360);
            compare(camera.mapToItem(card, 0, 0).x, 16);
            compare(harness.accessible_text(ui.part("ScanInviteTitle"), "name"), "SCAN INVITE");
            waitForRendering(w.contentItem);
            harness.screenshot(w, "scan-invite-starting");

            // Pictures show whole: a 4:3 one fills the area, a 16:9 one keeps the full width.
            harness.scanner_picture(640, 480);
            tryVerify(() => camera.status === Image.Ready && camera.source.toString() !== "");
            compare(camera.paintedWidth, 280);
            compare(camera.paintedHeight, 210);
            harness.scanner_picture(1280, 720);
            tryCompare(camera, "paintedHeight", 157.5);
            compare(camera.paintedWidth, 280);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "scan-invite-picture");
            // A picture that does not decode blanks the area.
            harness.scanner_picture(0, 0);
            tryCompare(camera, "source", "");

            // A failure replaces the preview and its hint with the text and a way back.
            harness.scanner_failure("no video device");
            tryVerify(() => ui.shown("ScanInviteError"));
            verify(!ui.shown("ScanInviteCamera"));
            verify(!ui.shown("ScanInviteHint"));
            verify(ui.shown("ScanInviteFallbackHint"));
            compare(harness.accessible_text(ui.part("ScanInviteError"), "name"), "no camera available: no video device");
            compare(card.y, (w.height - card.height) / 2);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "scan-invite-failed");

            // A click on the card's title closes the scanner like Cancel; the add-server dialog stays.
            mouseClick(ui.part("ScanInviteTitle"));
            tryCompare(b.home, "scan_invite_open", false);
            tryVerify(() => !ui.shown("ScanInviteDialog"));
            verify(b.home.add_server_open);

            // Opening again starts afresh, without the old failure; Cancel closes it.
            mouseClick(ui.part("ScanInviteButton"));
            tryVerify(() => ui.shown("ScanInviteDialog"));
            compare(b.home.scan_invite_status, "");
            verify(ui.shown("ScanInviteCamera"));
            compare(ui.part("ScanInviteCamera").source.toString(), "");
            mouseClick(ui.part("CancelScanButton"));
            tryCompare(b.home, "scan_invite_open", false);

            // A read text that is no server link joins nothing: the scanner says so and stops.
            mouseClick(ui.part("ScanInviteButton"));
            tryVerify(() => ui.shown("ScanInviteDialog"));
            harness.scanner_read("https://shop.example/deal?code=harbor-code");
            tryCompare(b.home, "scan_invite_status", "That QR code is not a server link", 10000);
            verify(ui.shown("ScanInviteError"));
            verify(!b.join_server_open);
            mouseClick(ui.part("CancelScanButton"));
            tryCompare(b.home, "scan_invite_status", "");

            // A read invite is a link: the scanner closes and asks "Join this server?" first.
            mouseClick(ui.part("ScanInviteButton"));
            tryVerify(() => ui.shown("ScanInviteDialog"));
            harness.scanner_read("quorvane://invite/harbor-code");
            tryCompare(b.home, "scan_invite_open", false);
            tryCompare(b, "join_server_open", true, 10000);
            tryVerify(() => ui.shown("JoinServerDialog"), 10000);
            compare(ui.part("JoinServerQuestion").text, "Join this server?");
            compare(harness.requests_to("POST", "/servers/join"), 0);
            compare(b.home.add_server_open, false);
            mouseClick(ui.part("JoinServerButton"));
            tryCompare(b, "toast_text", "Joined server", 10000);
            compare(harness.requests_to("POST", "/servers/join"), 1);
            tryCompare(b, "join_server_open", false);
            tryVerify(() => Tree.find_all(w.contentItem, "ServerRow").length === 1, 10000);
        }

        function test_a_scanned_invite_joins() {
            harness.add_user("host", "secret-pass-1", "host@example.org", true);
            harness.add_server("host", "Harbor", "harbor-code");
            const desk = harness.camera_picture("desk.png", 640, 480, "");
            const invite = harness.camera_picture("invite.png", 640, 480, "quorvane://invite/harbor-code");
            verify(desk !== "" && invite !== "", "pictures with qrencode's codes");
            const w = open_home("scanner");
            const b = harness.bridge;
            open_dialog();

            // The camera's pictures show whole in the preview while no code is in sight.
            harness.show_camera([desk]);
            mouseClick(ui.part("ScanInviteButton"));
            tryVerify(() => ui.shown("ScanInviteDialog"));
            const camera = ui.part("ScanInviteCamera");
            tryVerify(() => camera.status === Image.Ready && camera.source.toString() !== "", 5000);
            compare(camera.paintedWidth, 280);
            compare(camera.paintedHeight, 210);
            verify(ui.shown("ScanInviteHint"));
            waitForRendering(w.contentItem);
            harness.screenshot(w, "scan-invite-camera");
            mouseClick(ui.part("CancelScanButton"));
            tryCompare(b.home, "scan_invite_open", false);

            // The invite held up to the camera closes the scanner (at its first picture, so the
            // dialog may never be drawn) and asks to join its server, as its link would.
            harness.show_camera([invite]);
            mouseClick(ui.part("ScanInviteButton"));
            tryCompare(b, "join_server_open", true, 10000);
            compare(b.home.scan_invite_open, false);
            tryVerify(() => !ui.shown("ScanInviteDialog"));
            compare(b.home.add_server_open, false);
            compare(harness.requests_to("POST", "/servers/join"), 0);
            tryVerify(() => ui.shown("JoinServerButton"), 10000);
            mouseClick(ui.part("JoinServerButton"));
            tryCompare(b, "toast_text", "Joined server", 10000);
            compare(harness.requests_to("POST", "/servers/join"), 1);
            tryVerify(() => Tree.find_all(w.contentItem, "ServerRow").length === 1, 10000);
        }

        function test_no_camera() {
            // CI's machine has no camera for this file: there the test must run, not pass over.
            if (harness.has_camera()) {
                if (harness.environment_required()) fail("this machine has a camera, and CI=true");
                skip("this machine has a camera");
            }
            const w = open_home("nocamera");
            const b = harness.bridge;
            open_dialog();
            harness.use_system_camera();
            mouseClick(ui.part("ScanInviteButton"));
            tryVerify(() => ui.shown("ScanInviteError"), 5000);
            compare(b.home.scan_invite_status, "no camera available: no video input device");
            compare(harness.accessible_text(ui.part("ScanInviteError"), "name"), "no camera available: no video input device");
            verify(ui.shown("ScanInviteFallbackHint"));
            verify(!ui.shown("ScanInviteCamera"));
            verify(b.home.add_server_open);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "scan-invite-no-camera");
            mouseClick(ui.part("CancelScanButton"));
            tryCompare(b.home, "scan_invite_open", false);
        }
    }
}
