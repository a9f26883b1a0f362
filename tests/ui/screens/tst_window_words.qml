import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The window's own words, screen by screen on the real window against the loopback backend:
// each control says what it does here, and no text on screen reads like a prototype or another
// platform (a library's or a service's name, a backend function, a package path, signal-chain
// shorthand, a status code, an address at a domain the staff console hides, a transport's
// address or step, a typewriter dash).
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: words
        name: "WindowWords"
        when: windowShown

        property TwoClients two: TwoClients { test: words }
        property ScreenDriver ui: ScreenDriver { test: words }
        property SettingsDriver settings: SettingsDriver { test: words; ui: words.ui }
        property ServerSettingsDriver drive: ServerSettingsDriver { test: words }

        readonly property var foreign: ["tessaloy", "Convex", "prefs:", "packages/", "DSP", "LPF", "AGC", "Stereo Mix",
                                        "VB-Cable", "example.com", "example.org", "[DM]", "[Fr]", "host must",
                                        "\u2026\u2026", "409:", "403:", "E2EE", "0.008", "ws://", "wss://", "P2P",
                                        " -- ", "Hardened", "SAS "]
        // The live link's own steps, which once named its machinery.
        readonly property var link_words: ["Starting secure host", "Host attempt", "Invite publish failed",
                                           "Waiting for peer invite", "Saving invite", "Invite ready", "Invite saved",
                                           "Publishing invite", "Joining relay", "Bad invite", "invite", "peer",
                                           "Relay dropped", "Detail:", "no direct conversation",
                                           // a first offer made before the chat was known, and the
                                           // transport's own words ("io error: …", "timeout: …")
                                           "Could not offer the link", "error: ", "failed: ", "timeout: "]

        function init() { harness.restart(); }

        //! Every text drawn below `item` now: the texts of its visible items, placeholders included.
        function shown_texts(item, out) {
            out = out || [];
            if (!item || !item.visible) return out;
            if (typeof item.text === "string" && item.text.length > 0 && item.opacity > 0) out.push(item.text);
            for (let i = 0; i < item.children.length; ++i) shown_texts(item.children[i], out);
            return out;
        }
        //! The texts shown in `item`, each checked for the words that do not belong; gives them.
        function checked_texts(item, where) {
            const texts = shown_texts(item);
            for (const t of texts)
                for (const f of foreign) verify(t.indexOf(f) < 0, where + ": \"" + t + "\" says " + f);
            return texts;
        }
        function expect_text(item, where, text) {
            tryVerify(() => shown_texts(item).indexOf(text) >= 0, 10000, where + " shows \"" + text + "\"");
            checked_texts(item, where);
        }
        function home() {
            const loader = Tree.find(ui.window.contentItem, "HomeView");
            tryVerify(() => loader.item !== null);
            return loader.item;
        }

        function test_sign_up_home_add_server_and_channels() {
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            // The version line says what the program is, not how it is built.
            tryVerify(() => shown_texts(w.contentItem).some(t => /^v\d+\.\d+\.\d+ \u00B7 end-to-end encrypted \u00B7 direct calls$/.test(t)),
                      10000, "the version line: " + shown_texts(w.contentItem).join(" | "));
            checked_texts(w.contentItem, "the sign-in form");
            ui.click("ModeLink");
            tryCompare(b, "auth_mode", 1);
            expect_text(w.contentItem, "the sign-up form", "Your email address");

            b.set_auth_mode(0);
            harness.add_user("owl", "secret-pass-1", "owl@mail.quorvane.test", true);
            b.auth_username_edited("owl");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            expect_text(home(), "the home", "Open a chat on the left, or find friends and add servers from the rail");

            // "Add a server": both halves say what they are for.
            mouseClick(Tree.find(home(), "RailAddServerButton"));
            tryCompare(b.home, "add_server_open", true);
            const dialog = () => Tree.part(w.contentItem, "AddServerCard");
            tryVerify(() => dialog() !== null, 10000);
            for (const text of ["CREATE A SERVER", "JOIN WITH AN INVITE", "Invite code or link"])
                expect_text(dialog(), "the add-server dialog", text);
            compare(harness.accessible_text(Tree.find(dialog(), "ServerNameInput"), "name"), "Server name");
            // The name field has the keyboard on opening.
            tryCompare(w, "activeFocusItem", Tree.find(dialog(), "ServerNameInput"), 5000);
            harness.type_text(w, "Night Owls");
            mouseClick(Tree.find(dialog(), "CreateServerButton"));
            tryVerify(() => !b.home.add_server_open, 10000);
            tryVerify(() => Tree.find_all(home(), "ServerRow").length === 1, 10000);
            mouseClick(Tree.find_all(home(), "ServerRow")[0]);
            tryVerify(() => b.home.server_selected, 10000);

            // The voice channel type says what a voice channel is here.
            b.home.toggle_create_channel();
            tryCompare(b.home, "create_channel_open", true);
            const card = () => Tree.part(w.contentItem, "CreateChannelCard");
            tryVerify(() => card() !== null, 10000);
            expect_text(Tree.find(card(), "VoiceTypeCard"), "the voice channel type", "Talk by voice with whoever joins");
            b.home.set_channel_type(true);
            b.home.dialog_new_channel_name_changed("Lounge");
            b.home.dialog_create_channel();
            tryVerify(() => harness.row_values(b.home.voice_channels, "label").indexOf("Lounge") >= 0, 10000);

            // The server settings list the voice channel with the speaker of the channel list.
            const id = harness.row_values(b.home.servers, "id")[0];
            drive.open_settings(w, b, id);
            drive.tab(w, 1);
            tryVerify(() => drive.shown(w, "ChannelVoiceMark") !== null, 10000, "the voice channel's speaker shows");
            const rows = Tree.find_all(w.contentItem, "ChannelEditRow").filter((r) => r.visible);
            const lounge = rows.find((r) => shown_texts(r).indexOf("Lounge") >= 0);
            verify(lounge !== undefined, "the Lounge is listed");
            verify(Tree.find(lounge, "ChannelVoiceMark").visible);
            verify(!Tree.find(lounge, "ChannelKindMark").visible);
            verify(shown_texts(lounge).indexOf("V") < 0, "no bare letter stands for voice");
            checked_texts(w.contentItem, "the channels page");
            waitForRendering(w.contentItem);
            harness.screenshot(w, "window-words-channels");
        }

        function test_the_settings_pages() {
            settings.signed_in(main_window, root, "sage");
            settings.open_settings();
            const pages = [
                ["NavPrivacy", "PrivacySettingsPage", ["Keeps you signed in here and signs this account out on every other device.",
                  "Off: messages reach only whoever is connected at the time; nothing is saved on the server for chats you're in.",
                  "Hide message lengths",
                  "Pads each encrypted message to one of a few fixed sizes, so the server cannot tell how long it is. On by default."]],
                ["NavBots", "BotsPage", ["Create a bot here and invite it to a server; the program that runs it signs in with the bot\u2019s token.",
                  "No bots yet. Create one above to get started."]],
                ["NavVoice", "VoiceSettingsPage", ["Your voice is cleaned up on this computer: low rumble is cut, loud and quiet speech are evened out and harsh highs are softened. Nothing leaves it for that.",
                  "Cuts sound under \u221242 dB"]],
                ["NavAbout", "AboutPage", ["Direct messages are kept on the server end-to-end encrypted, and while you are both online they also go between your computers through a relay, which cannot read them."]],
            ];
            for (const [entry, name, texts] of pages) {
                const page = settings.tab(entry, name);
                for (const text of texts) expect_text(page, name, text);
            }
        }

        // The secure pill of a direct chat whose link does not come up: every status it shows
        // is the window's own, and an ellipsis only ever ends one, so a pill cut short never
        // shows two.
        function test_a_direct_chats_link_states() {
            harness.restart_two();
            two.open(main_window, root, "ann", "ben");
            const seen = [];
            const sides = [[], []];
            [harness.bridge, harness.second_bridge].forEach((b, i) => {
                const area = b.conversation;
                area.chat_security_line_changed.connect(() => { seen.push(area.chat_security_line); sides[i].push(area.chat_security_line); });
                area.composer_link_status_changed.connect(() => seen.push(area.composer_link_status));
            });
            two.open_direct();
            tryVerify(() => seen.length >= 4, 20000, "the link tells its steps: " + seen.join(" | "));
            // Both sides come to wait for the other; neither ever shows the link's machinery.
            for (const side of sides)
                tryVerify(() => side.indexOf("Waiting for the other side to connect\u2026") >= 0, 20000, side.join(" | "));
            for (const line of seen) {
                for (const f of foreign.concat(link_words)) verify(line.indexOf(f) < 0, "\"" + line + "\" says " + f);
                const dots = line.indexOf("\u2026");
                verify(dots < 0 || dots === line.length - 1, "an ellipsis inside \"" + line + "\"");
            }
            for (const w of [two.first, two.second]) checked_texts(w.contentItem, "the direct chat");
        }
    }
}
