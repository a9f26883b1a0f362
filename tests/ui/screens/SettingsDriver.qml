import QtQuick
import QtTest
import "../tree.js" as Tree

// What the user settings tests share: a signed-in window, the settings opened from the gear,
// and clicks on parts that may sit below the fold of the settings' scrolling column.
QtObject {
    id: driver
    required property TestCase test
    required property ScreenDriver ui

    //! Signs `name` in (a new verified account, password "secret-pass-1") on a new window.
    function signed_in(component, parent, name) {
        harness.add_user(name, "secret-pass-1", name + "@example.org", true);
        const w = ui.open(component, parent);
        const b = harness.bridge;
        b.auth_username_edited(name);
        b.auth_password_edited("secret-pass-1");
        b.submit_auth_form();
        test.tryCompare(b, "app_screen", 2, 10000);
        test.tryVerify(() => ui.shown("SettingsButton"), 10000);
        return w;
    }

    //! Opens the settings from the gear of the user panel.
    function open_settings() {
        test.waitForRendering(ui.window.contentItem);
        ui.click("SettingsButton");
        test.tryCompare(harness.bridge, "app_screen", 4, 10000);
        test.tryVerify(() => window() !== null, 10000);
        return window();
    }

    function window() { return ui.part("UserSettingsWindow"); }
    function find(name) { return Tree.find(window(), name); }
    function part(name) { return Tree.part(window(), name); }

    //! Chooses a tab by its sidebar entry and waits for its page.
    function tab(entry, page) {
        click(find(entry));
        test.tryVerify(() => part(page) !== null, 10000, page + " shows");
        return part(page);
    }

    //! Scrolls `item` into the visible part of the settings and clicks it.
    function click(item) {
        test.verify(item, "nothing to click");
        find("SettingsContent").reveal(item);
        test.waitForRendering(ui.window.contentItem);
        test.mouseClick(item);
    }

    //! The text input of an InputBox named `name`.
    function input(name) {
        const box = find(name);
        test.verify(box, name + " is not shown");
        return box.text_input;
    }

    //! Replaces the whole text of the input named `name` by typing `text` over it.
    function replace_text(name, text) {
        type_into(name, "");
        input(name).selectAll();
        harness.type_text(ui.window, text);
    }

    //! Clicks into the input named `name` and types `text` as keys.
    function type_into(name, text) {
        const i = input(name);
        find("SettingsContent").reveal(i);
        test.waitForRendering(ui.window.contentItem);
        test.tryVerify(() => {
            if (!i.activeFocus) test.mouseClick(i);
            return i.activeFocus;
        }, 5000, name + " takes the focus");
        harness.type_text(ui.window, text);
    }
}
