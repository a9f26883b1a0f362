import QtQuick
import QtTest
import "../tree.js" as Tree

// Two signed-in friends, each in a window of their own on their own client, both on the same
// backend world: `first` runs on harness.bridge, `second` on harness.second_bridge. Call
// harness.restart_two() in init(), then open(...) and, for a conversation between them,
// open_direct().
QtObject {
    required property TestCase test
    property var first: null
    property var second: null
    property string first_name: ""
    property string second_name: ""

    function find(item, name) { return Tree.find(item, name); }
    function find_all(item, name, out) { return Tree.find_all(item, name, out); }

    //! The part named `name` in `window`: a Loader's loaded item, else the item itself.
    function part(window, name) { return Tree.part(window.contentItem, name); }

    function sign_in(bridge, name) {
        bridge.set_auth_mode(0);
        bridge.auth_username_edited(name);
        bridge.auth_password_edited("secret-pass-1");
        bridge.submit_auth_form();
        test.tryCompare(bridge, "app_screen", 2, 10000);
    }

    function open_window(component, parent, bridge) {
        const w = test.createTemporaryObject(component, parent, {bridge: bridge});
        test.verify(w);
        test.tryCompare(bridge, "connection_status", "Connected to server", 10000);
        return w;
    }

    //! Makes `a` and `b` friends, opens a window of `component` for each and signs `a` in on
    //! the first client and `b` on the second; waits until both have published their keys, so
    //! what one writes is sealed for the other too.
    function open(component, parent, a, b) {
        test.verify(harness.second_bridge, "harness.restart_two() starts the second client");
        harness.add_friends(a, b);
        first_name = a;
        second_name = b;
        first = open_window(component, parent, harness.bridge);
        second = open_window(component, parent, harness.second_bridge);
        sign_in(harness.bridge, a);
        sign_in(harness.second_bridge, b);
        test.tryVerify(() => harness.has_published_key(a) && harness.has_published_key(b), 10000,
                       "both accounts publish their keys");
    }

    //! The wait bounds a hang: two clients' windows drawn by software beside other tests on a
    //! busy machine take more than ten seconds at times.
    function wait_view(w) {
        test.tryVerify(() => {
            const v = find(w.contentItem, "ConversationView");
            return v !== null && v.active;
        }, 30000, "the conversation view opens");
    }

    //! Opens the direct conversation of the two on both sides and waits for both views. Its
    //! live link never comes up here (README): send messages in a group instead. A client opens
    //! it for a friend its list holds, so both lists are waited for first.
    function open_direct() {
        test.tryVerify(() => harness.row_values(harness.bridge.home.friends, "name").indexOf(second_name) >= 0,
                       10000, "the first client lists its friend");
        test.tryVerify(() => harness.row_values(harness.second_bridge.home.friends, "name").indexOf(first_name) >= 0,
                       10000, "the second client lists its friend");
        harness.bridge.home.open_direct_message(harness.user_id(second_name));
        harness.second_bridge.home.open_direct_message(harness.user_id(first_name));
        for (const w of [first, second]) wait_view(w);
        test.tryVerify(() => harness.bridge.conversation.chat_title === second_name, 10000);
        test.tryVerify(() => harness.second_bridge.conversation.chat_title === first_name, 10000);
    }

    //! The first makes the group `title` with the second, and both open it: its messages go
    //! through the backend, sealed with the group's key. Gives the group's conversation id.
    function open_group(title) {
        const a = harness.bridge, b = harness.second_bridge;
        a.home.toggle_group_create();
        a.home.group_name_changed(title);
        a.home.toggle_group_member(harness.user_id(second_name));
        a.home.create_group();
        test.tryVerify(() => a.conversation.chat_title === title, 10000, "the group opens for its maker");
        const id_of = (bridge) => {
            const titles = harness.row_values(bridge.home.conversations, "title");
            const index = titles.indexOf(title);
            return index < 0 ? "" : harness.row_values(bridge.home.conversations, "id")[index];
        };
        test.tryVerify(() => id_of(b) !== "", 10000, "the group reaches the second's list");
        const id = id_of(b);
        b.home.open_conversation(id);
        test.tryVerify(() => b.conversation.chat_title === title, 10000, "the second opens the group");
        for (const w of [first, second]) wait_view(w);
        return id;
    }

    // What the composer says when Send came before the open group's key reached this client.
    readonly property string key_not_ready: "Encrypting… group key not ready yet. Wait a second or reopen the chat."

    //! Writes `text` in the composer of `bridge`, sends it and waits until the sender's own list
    //! shows it. The field empties at Send; the core gives the text back when it did not take the
    //! send: while an earlier send of this client is under way, or before the open group's key has
    //! reached this client (with the line above, until the key comes). Send is then pressed again
    //! as a user would; a failure's line stops that.
    function send(bridge, text) {
        const shown = () => harness.row_values(bridge.conversation.messages, "body").filter(b => b === text).length;
        const before = shown();
        bridge.conversation.composer_text_edited(text);
        bridge.conversation.submit_composer();
        test.tryVerify(() => {
            if (bridge.conversation.composer_text === text && bridge.conversation.chat_error === "")
                bridge.conversation.submit_composer();
            return shown() > before && bridge.conversation.composer_text === "";
        }, 10000, "\"" + text + "\" is sent");
    }

    //! Makes `window` the active one (typed keys and the focus go to it).
    function activate(window) {
        window.requestActivate();
        test.tryVerify(() => window.active, 10000, "the window becomes active");
    }
}
