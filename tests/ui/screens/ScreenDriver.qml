import QtQuick
import QtTest
import "../tree.js" as Tree

// What the screen tests share: open the real window on the harness's core, find parts by their
// object names (through Loaders), click them and type into their inputs.
QtObject {
    required property TestCase test
    property var window: null

    //! `item` itself when it has the name, else the first part below it that has.
    function find(item, name) { return item && item.objectName === name ? item : Tree.find(item, name); }

    //! The part named `name`: a Loader's loaded item, else the item itself; null when absent.
    function part(name) { return Tree.part(window.contentItem, name); }

    function open(component, parent) {
        window = test.createTemporaryObject(component, parent, {bridge: harness.bridge});
        test.verify(window);
        test.tryCompare(harness.bridge, "connection_status", "Connected to server");
        window.requestActivate();
        test.tryVerify(() => window.active);
        return window;
    }

    //! The text input of a field of the sign-in form or of the gate.
    function input(name) {
        const p = part(name);
        test.verify(p, name + " is not shown");
        return p.box ? p.box.text_input : p.text_input;
    }

    function type_into(name, text) {
        const i = input(name);
        // A field that has just appeared may not be laid out at its place yet: click again until
        // the click lands on it.
        test.tryVerify(() => {
            if (!i.activeFocus) test.mouseClick(i);
            return i.activeFocus;
        }, 5000, name + " takes the focus");
        harness.type_text(window, text);
    }

    function click(name) {
        const p = part(name);
        test.verify(p, name + " is not shown");
        test.mouseClick(p);
    }

    function shown(name) { return part(name) !== null; }

    //! Signs a new account up through the form and waits for the gate.
    function sign_up(user, password, email) {
        click("ModeLink");
        test.tryCompare(harness.bridge, "auth_mode", 1);
        type_into("UsernameField", user);
        type_into("EmailField", email);
        type_into("PasswordField", password);
        click("SubmitButton");
        test.tryCompare(harness.bridge, "app_screen", 1, 10000);
    }
}
