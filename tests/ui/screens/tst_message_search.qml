import QtQuick
import QtTest
import Quorvane

// The message search dialog on the real window against the real core and the loopback backend.
// The client's dispatcher has no search yet: every search comes back without hits.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "MessageSearchDialog"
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

        function press_ctrl_k(w) { harness.key_click(w, Qt.Key_K, Qt.ControlModifier); }

        function test_search_from_the_window_and_close_it() {
            const w = open_home("searcher");
            const b = harness.bridge;
            verify(!ui.shown("MessageSearchDialog"));

            // Ctrl+K reaches the window's key handler: the dialog opens with its field focused,
            // so the field's hint does not show, and the empty list says so.
            press_ctrl_k(w);
            tryCompare(b.search, "message_search_open", true);
            tryVerify(() => ui.shown("MessageSearchDialog"));
            const input = ui.part("MessageSearchInput");
            tryVerify(() => input.activeFocus);
            verify(!ui.shown("MessageSearchPlaceholder"));
            verify(ui.shown("NoSearchResultsText"));
            compare(harness.accessible_text(ui.part("MessageSearchTitle"), "name"), "Search messages & jump");
            // The card in a 1180 x 760 window: 560 wide, 420 high, its top at 12 % of the height.
            const card = ui.part("MessageSearchCard");
            compare(card.width, 560);
            compare(card.height, 420);
            compare(card.x, (w.width - 560) / 2);
            compare(card.y, 0.12 * w.height);

            // Every edit goes to the state as typed. From two bytes on the state searches; the
            // backend has no search yet ("Search not available yet"), which the client takes as
            // no hits rather than an error: the list keeps saying so and no toast comes up.
            harness.type_text(w, "a");
            tryCompare(b.search, "message_search_query", "a");
            harness.type_text(w, "b");
            tryCompare(b.search, "message_search_query", "ab");
            compare(input.text, "ab");
            verify(ui.shown("NoSearchResultsText"));
            compare(harness.row_values(b.search.message_search_results, "text").length, 0);
            verify(b.toast_text !== "Search not available yet");

            // Enter without a row stays in the field: the dialog stays open with its text (the
            // next edit arrives after it, in order).
            harness.key_click(w, Qt.Key_Return);
            harness.key_click(w, Qt.Key_End);
            harness.type_text(w, "c");
            tryCompare(b.search, "message_search_query", "abc");
            verify(b.search.message_search_open);
            verify(ui.shown("MessageSearchDialog"));
            waitForRendering(w.contentItem);
            harness.screenshot(w, "message-search");
            // The card is drawn opaque over the dimmed home view.
            compare(harness.pixel(w, card.x + 4, card.y + card.height - 4).toString(), "#2c2538");

            // A click on the dimmed backdrop closes the dialog and empties the query.
            mouseClick(ui.part("MessageSearchDialog"), 20, 20);
            tryCompare(b.search, "message_search_open", false);
            compare(b.search.message_search_query, "");
            tryVerify(() => !ui.shown("MessageSearchDialog"));

            // The key handler has the focus again: Ctrl+K opens a fresh, empty search.
            press_ctrl_k(w);
            tryCompare(b.search, "message_search_open", true);
            tryVerify(() => ui.shown("MessageSearchDialog"));
            compare(ui.part("MessageSearchInput").text, "");
            // A click on the card's title falls through to the backdrop.
            mouseClick(ui.part("MessageSearchTitle"));
            tryCompare(b.search, "message_search_open", false);

            // In the field, Ctrl+K is the window's, not the field's "delete to the end of the
            // line": it starts a fresh search; Escape there closes the search.
            press_ctrl_k(w);
            tryVerify(() => ui.shown("MessageSearchDialog"));
            tryVerify(() => ui.part("MessageSearchInput").activeFocus);
            harness.type_text(w, "xy");
            tryCompare(b.search, "message_search_query", "xy");
            harness.key_click(w, Qt.Key_Home);
            press_ctrl_k(w);
            tryCompare(b.search, "message_search_query", "");
            verify(b.search.message_search_open);
            harness.type_text(w, "z");
            tryCompare(b.search, "message_search_query", "z");
            harness.key_click(w, Qt.Key_Escape);
            tryCompare(b.search, "message_search_open", false);
            tryVerify(() => !ui.shown("MessageSearchDialog"));

            // Escape, when it reaches the key handler, closes the search.
            press_ctrl_k(w);
            tryVerify(() => ui.shown("MessageSearchDialog"));
            harness.type_text(w, "xy");
            tryCompare(b.search, "message_search_query", "xy");
            ui.find(w.contentItem, "ShortcutScope").forceActiveFocus();
            harness.key_click(w, Qt.Key_Escape);
            tryCompare(b.search, "message_search_open", false);
            compare(b.search.message_search_query, "");
            tryVerify(() => !ui.shown("MessageSearchDialog"));
        }

        function test_a_narrow_low_window_shrinks_the_card_and_a_click_into_the_field_keeps_it() {
            const w = open_home("narrow");
            const b = harness.bridge;
            press_ctrl_k(w);
            tryVerify(() => ui.shown("MessageSearchDialog"));
            const dialog = ui.part("MessageSearchDialog");
            // The dialog sizes itself with the window: here as if the window were 500 x 500.
            dialog.width = 500;
            dialog.height = 500;
            const card = ui.part("MessageSearchCard");
            compare(card.width, 452);
            compare(card.height, 350);
            compare(card.y, 60);
            mouseClick(ui.part("MessageSearchInput"));
            harness.insert_text(w, "é");
            tryCompare(b.search, "message_search_query", "é");
            verify(b.search.message_search_open);
            verify(ui.shown("NoSearchResultsText"));
        }
    }
}
