import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The main window's overlays against the real core and the loopback backend: the create-channel
// dialog of a server, the join confirmation of a server link, the pinned-messages panel, the
// image viewer and the toast. Every choice in them travels through the state and comes back.
Item {
    id: root
    width: 400
    height: 300
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "Overlays"
        when: windowShown
        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two(); }

        //! A part of the window by name: a Loader's item, else the item; null when absent.
        function part(w, name) { return two.part(w, name); }
        function home_of(w) {
            const loader = Tree.find(w.contentItem, "HomeView");
            tryVerify(() => loader.item !== null);
            return loader.item;
        }
        function press_escape(w) {
            // Escape reaches the window's own keys only while no input holds the focus.
            two.activate(w);
            const scope = Tree.find(w.contentItem, "ShortcutScope");
            scope.forceActiveFocus();
            tryVerify(() => scope.activeFocus);
            harness.key_click(w, Qt.Key_Escape);
        }

        //! The first user makes the server `name` and selects it; gives its sidebar.
        function open_server(w, b, name) {
            b.home.toggle_add_server();
            tryCompare(b.home, "add_server_open", true);
            b.home.new_server_name_changed(name);
            b.home.create_server();
            tryVerify(() => !b.home.add_server_open, 10000, "the server is made");
            const home = home_of(w);
            tryVerify(() => Tree.find_all(home, "ServerRow").length === 1, 10000, "the server is listed");
            mouseClick(Tree.find_all(home, "ServerRow")[0]);
            tryCompare(b.home, "server_name", name, 10000);
            tryVerify(() => Tree.find(home, "ChannelSidebar").active, 10000, "its sidebar opens");
            return home;
        }

        //! Opens the create-channel dialog from the sidebar, or through its callback while the
        //! sidebar hides "+ New channel" from the owner.
        function open_create_channel(w, b, home) {
            const button = Tree.find(home, "NewChannelButton");
            if (button && button.active) mouseClick(button.item);
            else b.home.toggle_create_channel();
            tryCompare(b.home, "create_channel_open", true);
            tryVerify(() => part(w, "CreateChannelHost") !== null);
            return part(w, "CreateChannelHost");
        }

        function type_name(w, dialog, text) {
            const input = Tree.find(dialog, "ChannelNameInput").text_input;
            two.activate(w);
            tryVerify(() => {
                if (!input.activeFocus) mouseClick(input);
                return input.activeFocus;
            }, 5000, "the name input takes the focus");
            // One whole insertion: the state reshapes the name (case, spaces), and the reshaped
            // form of an older keystroke can still overwrite newer ones typed faster than the loop
            // answers.
            harness.insert_text(w, text);
            return input;
        }

        function test_create_channel_from_the_server_sidebar() {
            two.open(main_window, root, "ann", "ben");
            const w = two.first, b = harness.bridge;
            const home = open_server(w, b, "Night Owls");
            let dialog = open_create_channel(w, b, home);

            // A reset form: Text chosen, no name, "None" chosen, no categories yet, Create dimmed.
            compare(Tree.find(dialog, "ChannelPreview").text, "# new-channel");
            compare(Tree.find(dialog, "NamePrefix").text, "#");
            verify(Tree.find(dialog, "TextTypeCard").selected);
            verify(!Tree.find(dialog, "VoiceTypeCard").selected);
            verify(Tree.find(dialog, "NoneChoice").selected);
            tryVerify(() => part(w, "NoCategoriesText") !== null);
            compare(part(w, "NoCategoriesText").text, "No categories yet \u2014 channel goes to the top level.");
            verify(!part(w, "CreateChannelErrorText"));
            const create = Tree.find(dialog, "CreateChannelCreate");
            compare(create.opacity, 0.45);
            verify(!create.active);
            compare(Tree.find(Tree.find(dialog, "ChannelNameInput"), "InputPlaceholder").item.text, "new-channel");
            // The card in the window's first size: 400 wide and centred.
            compare(Tree.find(dialog, "CreateChannelCard").width, 400);
            compare(Tree.find(dialog, "CreateChannelCard").x, (w.width - 400) / 2);

            // Voice: the choice shows once the state has it; a voice name is kept as typed.
            mouseClick(Tree.find(dialog, "VoiceTypeCard"));
            tryCompare(b.home, "create_channel_voice", true);
            verify(Tree.find(dialog, "VoiceTypeCard").selected);
            compare(Tree.find(dialog, "NamePrefix").text, "\u{1F50A}");
            compare(Tree.find(dialog, "ChannelPreview").text, "\u{1F50A} Voice Lounge");
            compare(String(Tree.find(Tree.find(dialog, "TextTypeCard"), "TypeIcon").color), String(Theme.text_muted));
            const input = type_name(w, dialog, "Team Chat");
            tryCompare(b.home, "create_channel_name", "Team Chat");
            compare(Tree.find(dialog, "ChannelPreview").text, "\u{1F50A} Team Chat");
            // Back to Text: the state normalises the name, and the input shows its form.
            mouseClick(Tree.find(dialog, "TextTypeCard"));
            tryCompare(b.home, "create_channel_voice", false);
            tryCompare(input, "text", "team-chat");
            compare(Tree.find(dialog, "ChannelPreview").text, "# team-chat");
            tryCompare(create, "opacity", 1);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "create-channel-dialog");

            // Enter creates it; the dialog goes and the channel is listed.
            harness.key_click(w, Qt.Key_Return);
            tryCompare(b.home, "create_channel_open", false, 10000);
            verify(!part(w, "CreateChannelHost"));
            tryVerify(() => harness.row_values(b.home.text_channels, "label").some(l => l.indexOf("team-chat") >= 0), 10000,
                      "the new channel is listed");
            const server_id = harness.row_values(b.home.servers, "id")[0];
            compare(harness.requests_to("POST", "/servers/" + server_id + "/channels"), 1);
        }

        function test_a_category_is_chosen_through_the_state() {
            two.open(main_window, root, "ann", "ben");
            const w = two.first, b = harness.bridge;
            const home = open_server(w, b, "Night Owls");
            const category = harness.add_category("Night Owls", "Lounge");
            verify(category !== "");
            const dialog = open_create_channel(w, b, home);
            // The categories arrive after the dialog opened; the line about none goes.
            tryVerify(() => Tree.find_all(dialog, "CategoryPickRow").length === 1, 10000, "the category chip shows");
            tryVerify(() => part(w, "NoCategoriesText") === null);
            const chip = Tree.find_all(dialog, "CategoryPickRow")[0];
            compare(Tree.find(chip, "ChipLabel").text, "Lounge");
            verify(!chip.selected);
            mouseClick(chip);
            tryCompare(b.home, "create_channel_category", category);
            tryVerify(() => Tree.find_all(dialog, "CategoryPickRow")[0].selected);
            verify(!Tree.find(dialog, "NoneChoice").selected);
            // Clicking the chosen chip again keeps it; only "None" clears the choice.
            mouseClick(Tree.find_all(dialog, "CategoryPickRow")[0]);
            mouseClick(Tree.find(dialog, "NoneChoice"));
            tryCompare(b.home, "create_channel_category", "");
            tryVerify(() => Tree.find(dialog, "NoneChoice").selected);
            mouseClick(Tree.find_all(dialog, "CategoryPickRow")[0]);
            tryCompare(b.home, "create_channel_category", category);

            type_name(w, dialog, "lobby");
            tryCompare(b.home, "create_channel_name", "lobby");
            mouseClick(Tree.find(dialog, "CreateChannelCreate"));
            tryCompare(b.home, "create_channel_open", false, 10000);
            tryVerify(() => {
                const labels = harness.row_values(b.home.text_channels, "label");
                const index = labels.findIndex(l => l.indexOf("lobby") >= 0);
                return index >= 0 && harness.row_values(b.home.text_channels, "category_id")[index] === category;
            }, 10000, "the channel is filed under the category");
        }

        function test_a_refused_creation_and_the_ways_out() {
            two.open(main_window, root, "ann", "ben");
            const w = two.first, b = harness.bridge;
            const home = open_server(w, b, "Night Owls");
            let dialog = open_create_channel(w, b, home);

            // The backend refuses: its reason stands in red under the form, which stays.
            harness.answer("POST", "/servers/{}/channels", 403, "{\"error\":\"You cannot manage channels here\"}");
            type_name(w, dialog, "Ops Room");
            tryCompare(b.home, "create_channel_name", "ops-room");
            const create = Tree.find(dialog, "CreateChannelCreate");
            const name_field = Tree.find(dialog, "ChannelNameInput");
            const at = (item) => { const p = item.mapToItem(w.contentItem, 0, 0); return [p.x, p.y]; };
            const create_before = at(create);
            const name_before = at(name_field);
            mouseClick(create);
            tryVerify(() => part(w, "CreateChannelErrorText") !== null, 10000, "the error line shows");
            const error_line = part(w, "CreateChannelErrorText");
            // It comes under the buttons; the button just pressed and the field stay where they were.
            waitForRendering(w.contentItem);
            compare(at(create), create_before);
            compare(at(name_field), name_before);
            verify(error_line.mapToItem(w.contentItem, 0, 0).y > create_before[1] + create.height);
            verify(error_line.text.length > 0);
            compare(error_line.text, b.home.server_error);
            compare(String(error_line.color), String(Theme.error));
            verify(b.home.create_channel_open);
            compare(Tree.find(dialog, "ChannelNameInput").text_input.text, "ops-room");
            waitForRendering(w.contentItem);
            harness.screenshot(w, "create-channel-refused");
            harness.clear_answers();

            // Cancel closes it; the next opening starts from a reset form. The keyboard the name
            // field held goes back to the window's shortcuts.
            mouseClick(Tree.find(dialog, "ChannelNameInput").text_input);
            tryVerify(() => Tree.find(dialog, "ChannelNameInput").text_input.activeFocus);
            mouseClick(Tree.find(dialog, "CreateChannelCancel"));
            tryCompare(b.home, "create_channel_open", false);
            tryVerify(() => w.activeFocusItem && w.activeFocusItem.objectName === "ShortcutScope");
            dialog = open_create_channel(w, b, home);
            compare(Tree.find(dialog, "ChannelNameInput").text_input.text, "");
            verify(!part(w, "CreateChannelErrorText"));
            verify(Tree.find(dialog, "TextTypeCard").selected);
            // A name set by assistive technology goes to the state as typing does.
            const input = Tree.find(dialog, "ChannelNameInput").text_input;
            verify(harness.set_accessible_value(input, "Night Shift"));
            tryCompare(b.home, "create_channel_name", "night-shift");
            tryCompare(input, "text", "night-shift");
            compare(harness.accessible_text(input, "value"), "night-shift");

            // A click on the dimmed backdrop closes it, and so does a click on a plain part of
            // the card (its title), which the backdrop lies beneath.
            mouseClick(Tree.find(dialog, "CreateChannelBackdropArea"), 10, 10);
            tryCompare(b.home, "create_channel_open", false);
            dialog = open_create_channel(w, b, home);
            mouseClick(Tree.find(dialog, "CreateChannelTitle"));
            tryCompare(b.home, "create_channel_open", false);

            // Escape that reaches the window closes it too.
            dialog = open_create_channel(w, b, home);
            press_escape(w);
            tryCompare(b.home, "create_channel_open", false);
            verify(!part(w, "CreateChannelHost"));
        }

        function test_join_a_server_through_a_link_with_its_invite_code() {
            two.open(main_window, root, "ann", "ben");
            open_server(two.first, harness.bridge, "Night Owls");
            tryVerify(() => harness.bridge.home.server_invite_code !== "", 10000, "the invite code is known");
            const code = harness.bridge.home.server_invite_code;

            const w = two.second, b = harness.second_bridge;
            harness.open_link("ozmira://join/" + code, true);
            tryCompare(b, "join_server_open", true, 10000);
            tryVerify(() => part(w, "JoinServerDialog") !== null);
            const dialog = part(w, "JoinServerDialog");
            // The link "Copy link" makes names its server from the first sight of the question.
            compare(Tree.find(dialog, "JoinServerName").text, "Night Owls");
            compare(part(w, "JoinServerInitial").text, "N");
            verify(!part(w, "JoinServerIconImage"));
            compare(part(w, "JoinServerQuestion").text, "Join this server?");
            verify(!part(w, "InvitesPausedText"));
            verify(part(w, "JoinServerButton"));
            compare(Tree.find(dialog, "JoinServerCard").width, 340);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "join-server-dialog");

            // Join: the dialog goes, the toast says so and the server reaches the list.
            mouseClick(part(w, "JoinServerButton"));
            tryCompare(b, "join_server_open", false, 10000);
            verify(!part(w, "JoinServerDialog"));
            tryCompare(b, "toast_text", "Joined server");
            tryVerify(() => part(w, "ToastNotice") !== null);
            const toast = part(w, "ToastNotice");
            const box = Tree.find(toast, "ToastBox");
            compare(Tree.find(toast, "ToastText").text, "Joined server");
            compare(box.width, Tree.find(toast, "ToastText").implicitWidth + 32);
            compare(box.height, 36);
            compare(box.y, w.height - 76);
            compare(box.x, (w.width - box.width) / 2);
            compare(harness.accessible_text(Tree.find(toast, "ToastText"), "name"), "Joined server");
            harness.screenshot(w, "toast-joined-server");
            // A click on the toast dismisses it at once (untouched it stays at least 3 s).
            mouseClick(box);
            tryCompare(b, "toast_text", "");
            verify(!part(w, "ToastNotice"));
            tryVerify(() => Tree.find_all(home_of(w), "ServerRow").length === 1, 10000, "the server is listed");
        }

        function test_a_dead_link_says_so_a_refused_join_keeps_the_dialog_and_paused_invites_offer_no_join() {
            two.open(main_window, root, "ann", "ben");
            const w = two.second, b = harness.second_bridge;
            // A code the backend does not know names no server: the toast says so and no
            // question is asked.
            // The sign-in's own notice goes first, so the next one is the look-up's.
            b.dismiss_toast();
            tryCompare(b, "toast_text", "");
            harness.open_link("ozmira://join/nosuchcode", true);
            tryCompare(b, "toast_text", "That server link is no longer valid", 10000);
            tryVerify(() => part(w, "ToastNotice") !== null, 10000, "the dead link shows as the toast");
            verify(!b.join_server_open);
            verify(!part(w, "JoinServerDialog"));

            // A server that goes while its question is open: the backend's refusal of the join
            // says the link is dead, and the dialog goes with the news.
            const gone = harness.add_server("ann", "Gone Club", "gonecode");
            harness.open_link("ozmira://join/gonecode", true);
            tryVerify(() => part(w, "JoinServerDialog") !== null, 10000);
            compare(b.join_server_name, "Gone Club");
            harness.backend_call("ann", "servers:deleteServer", {serverId: gone});
            b.dismiss_toast();
            tryCompare(b, "toast_text", "");
            mouseClick(part(w, "JoinServerButton"));
            tryCompare(b, "toast_text", "That server link is no longer valid", 10000);
            tryCompare(b, "join_server_open", false);
            verify(!part(w, "JoinServerDialog"));

            // Any other refusal says what was asked with the backend's words, and the dialog stays for
            // another try.
            harness.add_server("ann", "Other Club", "othercode");
            harness.answer("POST", "/servers/join", 403, '{"error":"Invites are paused"}');
            harness.open_link("ozmira://join/othercode", true);
            tryVerify(() => part(w, "JoinServerDialog") !== null, 10000);
            mouseClick(part(w, "JoinServerButton"));
            tryCompare(b, "toast_text", "Could not join the server: Invites are paused", 10000);
            verify(b.join_server_open);
            verify(part(w, "JoinServerDialog"));
            harness.clear_answers();
            // Cancel closes it without a toast of its own.
            const refusal = b.toast_text;
            mouseClick(Tree.find(part(w, "JoinServerDialog"), "JoinServerCancel"));
            tryCompare(b, "join_server_open", false);
            verify(b.toast_text === refusal || b.toast_text === "", b.toast_text);

            // A server link resolved to a server whose invites are paused: its name and initial,
            // the notice, and Cancel alone across the whole row.
            harness.answer("GET", "/servers", 200, JSON.stringify({servers: [
                {id: "s-beta", name: "\u00DFeta Club", custom_slug: "beta", invites_paused: true, invite_code: "b3ta"}]}));
            harness.open_link("ozmira://join/beta", true);
            tryVerify(() => part(w, "JoinServerDialog") !== null, 10000);
            harness.clear_answers();
            const dialog = part(w, "JoinServerDialog");
            compare(b.join_server_name, "\u00DFeta Club");
            compare(Tree.find(dialog, "JoinServerName").text, "\u00DFeta Club");
            compare(part(w, "JoinServerInitial").text, "SS");
            compare(part(w, "InvitesPausedText").text, "Invites are currently paused for this server.");
            verify(!part(w, "JoinServerQuestion"));
            verify(!part(w, "JoinServerButton"));
            compare(Tree.find(dialog, "JoinServerCancel").width, 308);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "join-server-paused");
            mouseClick(Tree.find(dialog, "JoinServerCancel"));
            tryCompare(b, "join_server_open", false);
        }

        // A server's custom address is looked up as anyone would look it up: a signed-in user
        // who is not a member sees the server's name and icon before joining, and a code with
        // slashes and white space around it, in any order, is the same address.
        function test_a_custom_address_names_its_server_to_someone_outside_it() {
            two.open(main_window, root, "ann", "ben");
            const lab = harness.add_server("ann", "Lab", "lab-invite");
            harness.set_server_picture(lab, 24, 24);
            harness.make_staff("ann", "admin");  // a custom address is the platform staff's to set
            harness.backend_call("ann", "servers:setCustomSlug", {serverId: lab, slug: "lab"});
            const w = two.second, b = harness.second_bridge;
            const links = ["ozmira://join/lab", "ozmira://join/\v/LAB\v\v", "ozmira://join/ /lab/ "];
            for (const link of links) {
                harness.open_link(link, true);
                tryCompare(b, "join_server_open", true, 10000);
                tryCompare(b, "join_server_name", "Lab", 10000, link);
                const dialog = part(w, "JoinServerDialog");
                compare(Tree.find(dialog, "JoinServerName").text, "Lab");
                tryVerify(() => part(w, "JoinServerIconImage") !== null, 10000, "the server's icon shows");
                verify(!part(w, "JoinServerInitial"));
                mouseClick(Tree.find(dialog, "JoinServerCancel"));
                tryCompare(b, "join_server_open", false);
            }
            harness.open_link(links[1], true);
            tryVerify(() => part(w, "JoinServerButton") !== null, 10000);
            mouseClick(part(w, "JoinServerButton"));
            tryCompare(b, "toast_text", "Joined server", 10000);
            tryVerify(() => harness.row_values(b.home.servers, "name").indexOf("Lab") >= 0, 10000, "Lab is joined");
        }

        // Invite codes differ by case: a link opened from outside joins with its code as written.
        function test_a_link_joins_with_its_code_in_its_own_case() {
            two.open(main_window, root, "ann", "ben");
            harness.add_server("ann", "Case Club", "CaSe-42");
            harness.add_server("ann", "Lower Club", "case-42");
            const w = two.second, b = harness.second_bridge;
            harness.open_link("ozmira://join/CaSe-42", true);
            tryCompare(b, "join_server_open", true, 10000);
            tryVerify(() => part(w, "JoinServerButton") !== null, 10000);
            mouseClick(part(w, "JoinServerButton"));
            tryCompare(b, "toast_text", "Joined server", 10000);
            tryVerify(() => harness.row_values(b.home.servers, "name").indexOf("Case Club") >= 0, 10000, "Case Club is joined");
            compare(harness.row_values(b.home.servers, "name").indexOf("Lower Club"), -1);
        }

        function test_a_pinned_message_shows_in_the_pinned_panel() {
            two.open(main_window, root, "ann", "ben");
            const group = two.open_group("Pair");
            const w = two.first, b = harness.bridge;
            mouseClick(Tree.find(w.contentItem, "PinButton"));
            tryCompare(b.conversation, "pinned_open", true);
            tryVerify(() => part(w, "PinnedMessagesDialog") !== null);
            const dialog = part(w, "PinnedMessagesDialog");
            tryVerify(() => part(w, "PinnedEmptyText") !== null);
            compare(part(w, "PinnedEmptyText").text, "No pinned messages yet.");
            const panel = Tree.find(dialog, "PinnedPanel");
            compare([panel.x, panel.y, panel.width, panel.height], [w.width - 376, 56, 360, 440]);

            // Pinned while the panel is open: the line gives way to the message's card.
            harness.add_message(group, "ben", "remember the tickets for saturday");
            harness.pin_message(group, "remember the tickets for saturday");
            tryVerify(() => Tree.find_all(dialog, "PinnedMessageRow").length === 1, 10000, "the pinned card shows");
            verify(!part(w, "PinnedEmptyText"));
            const card = Tree.find_all(dialog, "PinnedMessageRow")[0];
            compare(Tree.find(card, "PinnedAuthor").text, "ben");
            compare(Tree.find(card, "PinnedBody").text, "remember the tickets for saturday");
            verify(/^\d\d:\d\d$/.test(Tree.find(card, "PinnedTime").text), Tree.find(card, "PinnedTime").text);
            compare(card.width, 336);
            // The list is as tall as its one card; the rest of the panel stays empty.
            tryCompare(Tree.find(dialog, "PinnedList"), "height", card.height);
            compare(panel.height, 440);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "pinned-messages");

            // Escape never closes it; Close does, and so does a click outside the panel.
            press_escape(w);
            verify(b.conversation.pinned_open);
            mouseClick(Tree.find(dialog, "PinnedCloseButton"));
            tryCompare(b.conversation, "pinned_open", false);
            verify(!part(w, "PinnedMessagesDialog"));
            mouseClick(Tree.find(w.contentItem, "PinButton"));
            tryCompare(b.conversation, "pinned_open", true);
            tryVerify(() => part(w, "PinnedMessagesDialog") !== null);
            mouseClick(Tree.find(part(w, "PinnedMessagesDialog"), "PinnedBackdrop"), 100, 300);
            tryCompare(b.conversation, "pinned_open", false);
        }

        function test_an_image_opens_in_the_viewer_and_closes_with_escape() {
            two.open(main_window, root, "ann", "ben");
            const group = two.open_group("Pair");
            const w = two.first, b = harness.bridge;
            harness.add_image_message(group, "ben", 640, 320);
            const rows = () => Tree.find_all(w.contentItem, "MessageListRow");
            tryVerify(() => rows().some(r => Tree.loaded(r, "ImageAttachmentPreview") !== null), 20000, "the picture shows");
            const row = rows().filter(r => Tree.loaded(r, "ImageAttachmentPreview") !== null)[0];
            mouseClick(Tree.loaded(row, "ImageAttachmentPreview"));
            tryCompare(b, "image_viewer_open", true);
            tryVerify(() => part(w, "ImageViewerPicture") !== null);
            verify(!part(w, "ImageUnavailableText"));
            // Fitted whole into the window less 32 on every side: 640 x 320 grows to 1116 x 558.
            const picture = part(w, "ImageViewerPicture");
            tryCompare(picture, "status", Image.Ready);
            compare([picture.paintedWidth, picture.paintedHeight], [w.width - 64, (w.width - 64) / 2]);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "image-viewer");

            // A toast over the viewer takes its own click; the viewer stays.
            harness.answer("GET", "/servers", 500, "{\"error\":\"Server list unavailable\"}");
            harness.open_link("ozmira://join/anything");
            // The sign-in's own toast may still show: wait for the look-up's.
            tryCompare(b, "toast_text", "Could not open the link: Server list unavailable", 10000,
                       "the failed look-up shows as the toast");
            verify(part(w, "ToastNotice") !== null);
            harness.clear_answers();
            mouseClick(Tree.find(part(w, "ToastNotice"), "ToastBox"));
            tryCompare(b, "toast_text", "");
            verify(b.image_viewer_open);

            press_escape(w);
            tryCompare(b, "image_viewer_open", false);
            verify(!part(w, "ImageViewer"));

            // A key without bytes: the viewer says so, centred, and any click closes it.
            b.conversation.open_image_preview("no-such-picture");
            tryVerify(() => part(w, "ImageUnavailableText") !== null);
            const text = part(w, "ImageUnavailableText");
            compare(text.text, "[image unavailable]");
            compare(Tree.find(w.contentItem, "ImageUnavailableText").x, (w.width - text.width) / 2);
            mouseClick(text);
            tryCompare(b, "image_viewer_open", false);
        }
    }
}
