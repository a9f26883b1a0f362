import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The Bots tab on the real core: a bot created by name, its token kept hidden until asked for,
// copied, renewed and dismissed, the bot deleted, a name too short, a list that cannot be
// loaded leaving the last one shown, and the next account on the client seeing none of them.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "BotsSettings"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }
        property SettingsDriver settings: SettingsDriver { test: test; ui: test.ui }

        function init() { harness.restart(); }

        function notice() {
            const line = settings.part("BotsNoticeLine");
            return line ? line.text : "";
        }

        function test_create_copy_renew_and_delete_a_bot() {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavBots", "BotsPage");
            verify(settings.part("NoBotsText") !== null);
            verify(settings.part("BotTokenBanner") === null);

            // Too short after trimming: refused on the page, nothing sent.
            settings.type_into("BotNameField", " x ");
            harness.key_click(w, Qt.Key_Return);
            tryVerify(() => notice() === "Bot needs a name (min 2 chars)", 5000);
            compare(String(settings.part("BotsNoticeLine").color), String(Theme.error));

            settings.replace_text("BotNameField", "Helper Bot");
            settings.click(settings.find("CreateBotButton"));
            tryVerify(() => settings.part("BotTokenBanner") !== null, 10000);
            tryVerify(() => notice().indexOf("Created Helper Bot (@") === 0, 5000);
            tryVerify(() => settings.part("NoBotsText") === null, 10000);
            const token = b.user_settings.bot_token;
            verify(token.length > 0);
            // The token is a secret: hidden until the user asks to see it.
            const shown = settings.find("BotTokenText");
            verify(shown.text.indexOf(token) < 0);
            settings.click(settings.find("ShowTokenButton"));
            tryCompare(shown, "text", token);
            harness.screenshot(w, "bots-token-shown");
            settings.click(settings.find("ShowTokenButton"));
            tryVerify(() => shown.text.indexOf(token) < 0);

            settings.click(settings.find("CopyTokenButton"));
            // After the toasts before it, each shown for its time.
            tryCompare(b, "toast_text", "Copied to clipboard", 15000);

            // A renewed token replaces the shown one, hidden again.
            const row = Tree.find(settings.window(), "BotRow_" + harness.row_values(b.user_settings.bots, "username")[0]);
            verify(row);
            settings.click(Tree.find(row, "NewTokenButton"));
            tryVerify(() => b.user_settings.bot_token !== token && b.user_settings.bot_token !== "", 10000);
            tryVerify(() => notice() === "New token ready \u2014 copy it now", 5000);
            verify(settings.find("BotTokenText").text.indexOf(b.user_settings.bot_token) < 0);

            settings.click(settings.find("DismissTokenButton"));
            tryVerify(() => settings.part("BotTokenBanner") === null, 5000);
            compare(b.user_settings.bot_token, "");

            settings.click(Tree.find(row, "DeleteBotButton"));
            tryCompare(b, "toast_text", "Bot deleted", 10000);
            tryVerify(() => settings.part("NoBotsText") !== null, 10000);
            compare(b.user_settings.bots.rowCount(), 0);
        }

        function test_a_list_that_cannot_load_keeps_the_last_one() {
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavBots", "BotsPage");
            settings.replace_text("BotNameField", "Keeper");
            settings.click(settings.find("CreateBotButton"));
            tryVerify(() => b.user_settings.bots.rowCount() === 1, 10000);

            harness.answer("GET", "/bots/mine", 500, '{"error":"Bot list unavailable"}');
            settings.click(settings.find("RefreshBotsLink"));
            tryVerify(() => notice().indexOf("Bot list unavailable") >= 0, 10000);
            compare(String(settings.part("BotsNoticeLine").color), String(Theme.error));
            compare(b.user_settings.bots.rowCount(), 1);
            verify(settings.part("NoBotsText") === null);
        }

        // The next account on this client sees none of the last one's bots, not even while its
        // own list has not come yet.
        function test_the_next_account_sees_none_of_the_last_ones_bots() {
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavBots", "BotsPage");
            settings.replace_text("BotNameField", "Keeper");
            settings.click(settings.find("CreateBotButton"));
            tryVerify(() => b.user_settings.bots.rowCount() === 1, 10000);
            settings.tab("NavMyAccount", "SessionSection");
            // "Bot created" may cover the button until it goes.
            tryCompare(b, "toast_text", "", 20000);
            settings.click(settings.find("LogOutButton"));
            tryCompare(b, "app_screen", 0, 10000);

            harness.add_user("reader", "secret-pass-1", "reader@example.org", true);
            harness.stall("GET", "/bots/mine");
            const fetched = harness.requests_to("GET", "/bots/mine");
            b.auth_username_edited("reader");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            settings.open_settings();
            settings.tab("NavBots", "BotsPage");
            tryVerify(() => harness.requests_to("GET", "/bots/mine") > fetched, 10000);
            compare(b.user_settings.bots.rowCount(), 0);
            verify(settings.part("NoBotsText") !== null);
        }

        function test_inviting_needs_a_server() {
            settings.signed_in(main_window, root, "writer");
            settings.open_settings();
            settings.tab("NavBots", "BotsPage");
            settings.type_into("BotUsernameField", "some_bot");
            settings.click(settings.find("InviteBotButton"));
            tryVerify(() => notice() === "Open a server first", 5000);
        }
    }
}
