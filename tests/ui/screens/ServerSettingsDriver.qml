import QtQuick
import QtTest
import "../tree.js" as Tree

// Drives the server settings window of one main window: opens a server's settings, finds parts
// by object name, clicks them and types into their fields as a user does.
QtObject {
    required property TestCase test

    function find(w, name) { return Tree.find(w.contentItem, name); }
    function find_all(w, name) { return Tree.find_all(w.contentItem, name); }
    //! The part `name` while it is shown (its own and its parents' visibility), else null.
    function shown(w, name) {
        const all = find_all(w, name);
        for (const p of all)
            if (p.visible) return p;
        return null;
    }
    //! The shown part `name` inside the shown part `within`.
    function shown_in(w, within, name) {
        const outer = shown(w, within);
        if (!outer) return null;
        for (const p of Tree.find_all(outer, name))
            if (p.visible) return p;
        return null;
    }
    //! Clicks `find()`'s item once it is shown and laid out: a part that has just appeared gets
    //! its place only when its layout is next polished, and under load the window may not draw
    //! for longer than two polls, so a place that holds still proves nothing while a layout waits.
    function click_found(find, what) {
        let last = null;
        test.tryVerify(() => {
            const item = find();
            if (!item || item.width <= 0 || item.height <= 0 || harness.layout_pending(item)) return false;
            const p = item.mapToItem(null, item.width / 2, item.height / 2);
            const settled = last !== null && p.x === last.x && p.y === last.y;
            last = p;
            return settled;
        }, 10000, what + " is shown");
        test.mouseClick(find());
    }
    function click(w, name) { click_found(() => shown(w, name), name); }
    function click_in(w, within, name) { click_found(() => shown_in(w, within, name), name + " in " + within); }
    //! Clicks into the field `input` of `w` until it holds the focus, selects its text and types
    //! `text` over it, as one paste.
    function type_into(w, input, text, within) {
        const find_field = () => within ? shown_in(w, within, input) : shown(w, input);
        let field = null;
        test.tryVerify(() => (field = find_field()) !== null && field.width > 0, 10000, input + " is shown");
        w.requestActivate();
        test.tryVerify(() => {
            if (!field.activeFocus) test.mouseClick(field);
            return field.activeFocus;
        }, 5000, input + " takes the focus");
        field.selectAll();
        harness.insert_text(w, text);
    }
    //! The window `w` tall enough for the longest page; the bridge `b` with `server_id` selected
    //! and its settings open on the Overview tab.
    function open_settings(w, b, server_id) {
        w.height = 1500;
        b.home.select_server(server_id);
        if (b.app_screen !== 5) b.home.toggle_server_settings();
        test.tryCompare(b, "app_screen", 5, 10000);
        test.tryVerify(() => shown(w, "OverviewPageSlot") !== null, 10000, "the window opens on the Overview");
    }
    function tab(w, index) {
        click(w, "TabRow" + index);
    }
    //! The id of the server named `name` in the list of `b`, once it is there.
    function server_id(b, name) {
        test.tryVerify(() => harness.row_values(b.home.servers, "name").indexOf(name) >= 0, 10000, name + " is listed");
        return harness.row_values(b.home.servers, "id")[harness.row_values(b.home.servers, "name").indexOf(name)];
    }
    //! `b` creates the server `name` from the add-server dialog's callbacks and gets its id.
    function create_server(b, name) {
        b.home.new_server_name_changed(name);
        b.home.create_server();
        return server_id(b, name);
    }
}
