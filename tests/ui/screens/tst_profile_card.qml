import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The profile card in the real window against the real core and the loopback backend: opened from
// a member row and through the message a friend row sends, with the actions of each relation
// (none, pending, incoming, friend, blocked, self), the block question, the sections, and the
// keyboard.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        name: "ProfileCard"
        when: windowShown

        function init() { harness.restart(); }
        function cleanup() { UiScale.scale = 1.0; }

        function open_window() {
            const w = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            verify(w);
            tryCompare(harness.bridge, "connection_status", "Connected to server");
            return w;
        }

        function add(name) { harness.add_user(name, "secret-pass-1", name + "@example.org", true); }

        function sign_in(b, name) {
            b.auth_username_edited(name);
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
        }

        // The card of the open profile page, once loaded for `user_id`.
        function card_of(w, b, user_id) {
            tryCompare(b, "app_screen", 3, 10000);
            tryCompare(b.profile, "profile_user_id", user_id, 10000);
            const page = Tree.find(w.contentItem, "ProfilePage");
            tryVerify(() => page.item !== null);
            const host = Tree.find(page.item, "ProfilePopup");
            tryVerify(() => host.item !== null, 10000);
            waitForRendering(w.contentItem);
            return host.item;
        }

        function shown(card, name) {
            const loader = Tree.find(card, name);
            return loader !== null && loader.active && loader.item !== null;
        }

        function shown_actions(card) {
            const all = ["SupportMessageButton", "MessageButton", "FavoriteToggleButton", "AcceptRequestButton",
                         "RequestPendingText", "AddFriendButton", "UnblockButton", "BlockButton", "BlockConfirmPrompt"];
            return all.filter((name) => shown(card, name));
        }

        function click_part(w, card, name) {
            const loader = Tree.find(card, name);
            tryVerify(() => loader.active && loader.item !== null);
            waitForRendering(w.contentItem);
            const item = loader.item;
            // A row holds its button inside; a button is the item itself.
            const button = item.clicked ? item : item.children[0];
            mouseClick(button);
        }

        function member_row(w, name) {
            const home = Tree.find(w.contentItem, "HomeView").item;
            const host = Tree.find(home, "MemberPanelHost");
            for (const row of Tree.find_all(host, "MemberRow"))
                if (row.name === name) return row;
            return null;
        }

        function test_from_a_member_row_add_friend_then_pending_and_the_block_question() {
            const w = open_window();
            const b = harness.bridge;
            for (const name of ["vera", "nina"]) add(name);
            const server = harness.add_server("vera", "Guild", "inv-guild");
            const lead = harness.add_role(server, "Lead", String(Theme.palette.amber));
            harness.add_member(server, "nina", {role_ids: [lead]});
            sign_in(b, "vera");
            tryVerify(() => harness.row_values(b.home.servers, "id").indexOf(server) >= 0, 10000, "the rail lists the server");
            b.home.select_server(server);
            tryVerify(() => member_row(w, "nina") !== null, 10000);
            waitForRendering(w.contentItem);
            mouseClick(member_row(w, "nina"));
            const card = card_of(w, b, harness.user_id("nina"));

            // The header and the sections as the profile and the server say.
            compare(Tree.find(card, "ProfileDisplayName").text, "nina");
            compare(Tree.find(card, "ProfileUsername").text, "@nina");
            compare(Tree.find(card, "ProfilePresenceLabel").text, "Offline");
            verify(Qt.colorEqual(Tree.find(card, "ProfilePresenceDot").color, Theme.presence_offline));
            verify(shown(card, "ProfileSections"));
            const roles = Tree.find(card, "ProfileRolesSection").item;
            verify(roles);
            compare(Tree.find(roles, "ProfileRolesCaption").text, "Role in Guild");
            const chips = Tree.find_all(roles, "ProfileRoleChip");
            compare(chips.length, 1);
            compare(chips[0].text, "Lead");
            // A light role colour takes the dark label.
            verify(Qt.colorEqual(chips[0].text_color, Theme.text_on_light));
            verify(!shown(card, "ProfileOwnerBadge") && !shown(card, "ProfileNoRoleText"));
            harness.screenshot(w, "profile_card_from_a_member_row");

            // No relation: Add friend, and Block below.
            compare(shown_actions(card), ["AddFriendButton", "BlockButton"]);
            compare(Tree.find(card, "AddFriendButton").item.label, "Add friend");
            click_part(w, card, "AddFriendButton");
            // The request goes out once, and the card follows it: the note that it is pending.
            tryVerify(() => shown(card, "RequestPendingText"), 10000);
            compare(Tree.find(card, "RequestPendingText").item.text, "Friend request pending\u2026");
            compare(shown_actions(card), ["RequestPendingText", "BlockButton"]);

            // Block asks first; Cancel drops the question.
            click_part(w, card, "BlockButton");
            tryVerify(() => shown(card, "BlockConfirmPrompt"));
            verify(!shown(card, "BlockButton"));
            const prompt = Tree.find(card, "BlockConfirmPrompt").item;
            compare(Tree.find(prompt, "BlockConfirmQuestion").text, "Block this person?");
            mouseClick(Tree.find(prompt, "BlockConfirmCancel"));
            tryVerify(() => shown(card, "BlockButton") && !shown(card, "BlockConfirmPrompt"));
            compare(b.profile.profile_block_confirm, false);

            // "Yes, block" blocks: Unblock takes the place of both.
            click_part(w, card, "BlockButton");
            tryVerify(() => shown(card, "BlockConfirmPrompt"));
            waitForRendering(w.contentItem);
            mouseClick(Tree.find(Tree.find(card, "BlockConfirmPrompt").item, "BlockConfirmYes"));
            tryVerify(() => shown(card, "UnblockButton"), 10000);
            verify(!shown(card, "BlockButton") && !shown(card, "BlockConfirmPrompt"));
            click_part(w, card, "UnblockButton");
            tryVerify(() => shown(card, "BlockButton") && !shown(card, "UnblockButton"), 10000);
        }

        // Someone the user does not know yet: the card from a suggestion or a search result
        // names them, shows their picture and their presence as those rows carry them.
        function test_a_strangers_card_from_a_suggestion_and_a_search_names_them() {
            const w = open_window();
            const b = harness.bridge;
            for (const name of ["vera", "nina"]) add(name);
            harness.set_user_text("nina", "display_name", "Nina Quill");
            harness.set_user_picture("nina", "avatar_storage_key", 12, 12);
            harness.seen_now("nina");
            sign_in(b, "vera");
            mouseClick(Tree.part(w.contentItem, "RailFriendsButton"));
            const suggestion = () => Tree.find_all(w.contentItem, "SuggestionRow").filter(r => r.visible && r.username === "nina")[0];
            tryVerify(() => suggestion() !== undefined, 10000, "nina is suggested");
            const check_card = () => {
                const card = card_of(w, b, harness.user_id("nina"));
                compare(Tree.find(card, "ProfileDisplayName").text, "Nina Quill");
                compare(Tree.find(card, "ProfileUsername").text, "@nina");
                tryVerify(() => Tree.find(card, "ProfileAvatar").has_photo, 10000, "the picture shows");
                compare(Tree.find(card, "ProfilePresenceLabel").text, "Online");
                compare(shown_actions(card), ["AddFriendButton", "BlockButton"]);
                mouseClick(Tree.find(Tree.find(w.contentItem, "ProfilePage").item, "ProfileBackButton"));
                tryCompare(b, "app_screen", 2, 10000);
            };
            const profile_button = Tree.find(suggestion(), "SuggestionProfileButton");
            waitForRendering(w.contentItem);
            mouseClick(profile_button);
            check_card();

            b.home.people_search_changed("nina");
            const found = () => Tree.find_all(w.contentItem, "PeopleSearchRow").filter(r => r.visible)[0];
            tryVerify(() => found() !== undefined, 10000, "the search finds nina");
            waitForRendering(w.contentItem);
            mouseClick(Tree.find(found(), "SearchProfileButton"));
            check_card();
        }

        function test_a_friend_from_the_friend_row_message_favourite_and_message() {
            const w = open_window();
            const b = harness.bridge;
            for (const name of ["vera", "fran"]) add(name);
            harness.befriend("vera", "fran");
            sign_in(b, "vera");
            // The friend row opens the card through this callback.
            b.home.home_open_profile(harness.user_id("fran"));
            const card = card_of(w, b, harness.user_id("fran"));
            compare(shown_actions(card), ["MessageButton", "FavoriteToggleButton", "BlockButton"]);
            const fav = () => Tree.find(card, "FavoriteToggleButton").item;
            compare(fav().label, "\u2606 Fav");
            compare(harness.accessible_text(fav(), "name"), "Add to favourites");
            mouseClick(fav());
            tryCompare(b.profile, "profile_is_favorite", true, 10000);
            tryCompare(fav(), "label", "\u2605 Fav");

            // Message opens the direct conversation with the friend.
            click_part(w, card, "MessageButton");
            tryCompare(b, "app_screen", 2, 10000);
            tryCompare(b.conversation, "chat_visible", true, 10000);
            tryCompare(b.conversation, "chat_title", "fran", 10000);
        }

        function test_banner_and_avatar_pictures_only_from_the_backend() {
            const w = open_window();
            const b = harness.bridge;
            for (const name of ["vera", "fran", "otto"]) add(name);
            harness.befriend("vera", "fran");
            harness.befriend("vera", "otto");
            harness.set_user_picture("fran", "profile_banner_storage_key", 840, 192);
            harness.set_user_picture("fran", "avatar_storage_key", 64, 64);
            // Otto's record names pictures on another host: the card shows none of them.
            harness.set_user_text("otto", "profile_banner_storage_key", "http://127.0.0.1:9/banner.png");
            harness.set_user_text("otto", "avatar_storage_key", "http://127.0.0.1:9/avatar.png");
            sign_in(b, "vera");

            b.home.home_open_profile(harness.user_id("fran"));
            let card = card_of(w, b, harness.user_id("fran"));
            tryVerify(() => shown(card, "ProfileBannerImage"), 10000);
            const banner = () => Tree.find(card, "ProfileBannerImage").item;
            tryVerify(() => String(banner().source).startsWith("image://") && banner().status === Image.Ready, 10000);
            tryVerify(() => Tree.find(card, "ProfileAvatar").has_photo, 10000);
            harness.screenshot(w, "profile_card_with_banner");

            mouseClick(Tree.find(Tree.find(w.contentItem, "ProfilePage").item, "ProfileBackButton"));
            tryCompare(b, "app_screen", 2, 10000);
            b.home.home_open_profile(harness.user_id("otto"));
            card = card_of(w, b, harness.user_id("otto"));
            // The record has a banner, so its place shows, in the user's colour, without a picture.
            verify(shown(card, "ProfileBannerImage"));
            compare(String(Tree.find(card, "ProfileBannerImage").item.source), "");
            verify(!Tree.find(card, "ProfileAvatar").has_photo);
            compare(Tree.find(card, "ProfileAvatar").initial, "O");
        }

        function test_an_incoming_request_is_accepted_from_the_card() {
            const w = open_window();
            const b = harness.bridge;
            for (const name of ["vera", "ivan"]) add(name);
            harness.add_friend_request("ivan", "vera", "");
            sign_in(b, "vera");
            b.open_profile(harness.user_id("ivan"));
            const card = card_of(w, b, harness.user_id("ivan"));
            compare(shown_actions(card), ["AcceptRequestButton", "BlockButton"]);
            click_part(w, card, "AcceptRequestButton");
            tryVerify(() => shown(card, "MessageButton") && shown(card, "FavoriteToggleButton"), 10000);
            verify(!shown(card, "AcceptRequestButton"));
        }

        function test_the_own_card_offers_nothing_and_sections_show_what_is_set() {
            const w = open_window();
            const b = harness.bridge;
            add("vera");
            sign_in(b, "vera");
            b.open_profile(harness.user_id("vera"));
            const card = card_of(w, b, harness.user_id("vera"));
            compare(shown_actions(card), []);
            // Nothing to show: no sections box; the action row still stands, 4 px high.
            verify(!shown(card, "ProfileSections"));
            compare(Tree.find(card, "ProfileActionRow").height, 4);
            // Back to where the user was.
            mouseClick(Tree.find(Tree.find(w.contentItem, "ProfilePage").item, "ProfileBackButton"));
            tryCompare(b, "app_screen", 2, 10000);
        }

        function test_the_roles_section_names_the_owner_and_a_member_without_roles() {
            const w = open_window();
            const b = harness.bridge;
            for (const name of ["vera", "hugo"]) add(name);
            const server = harness.add_server("vera", "Guild", "inv-guild");
            harness.add_role(server, "Lead", String(Theme.palette.mint_deep));
            harness.add_member(server, "hugo");
            sign_in(b, "vera");
            tryVerify(() => harness.row_values(b.home.servers, "id").indexOf(server) >= 0, 10000, "the rail lists the server");
            b.home.select_server(server);
            tryVerify(() => member_row(w, "hugo") !== null && member_row(w, "vera") !== null, 10000);
            waitForRendering(w.contentItem);

            // The owner: "Owner" only, no chips and no "No role".
            mouseClick(member_row(w, "vera"));
            let card = card_of(w, b, harness.user_id("vera"));
            let roles = Tree.find(card, "ProfileRolesSection").item;
            verify(roles);
            verify(shown(roles, "ProfileOwnerBadge") && !shown(roles, "ProfileRoleChipRow") && !shown(roles, "ProfileNoRoleText"));
            compare(Tree.find(roles, "ProfileOwnerBadge").item.text, "Owner");

            // A member without roles: "No role".
            mouseClick(Tree.find(Tree.find(w.contentItem, "ProfilePage").item, "ProfileBackButton"));
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => member_row(w, "hugo") !== null, 10000);
            waitForRendering(w.contentItem);
            mouseClick(member_row(w, "hugo"));
            card = card_of(w, b, harness.user_id("hugo"));
            roles = Tree.find(card, "ProfileRolesSection").item;
            verify(roles);
            verify(shown(roles, "ProfileNoRoleText") && !shown(roles, "ProfileOwnerBadge"));
            compare(Tree.find(roles, "ProfileRolesCaption").text, "Role in Guild");
        }

        function test_the_status_and_about_sections_show_the_saved_texts_as_plain_text() {
            const w = open_window();
            const b = harness.bridge;
            add("vera");
            sign_in(b, "vera");
            // Saved through the profile editor's own messages.
            b.home.open_user_settings();
            tryCompare(b, "app_screen", 4, 10000);
            b.user_settings.profile_status_message_edited("On a <i>walk</i>");
            b.user_settings.profile_bio_edited("Line one\n<b>Line two</b>");
            b.user_settings.save_profile();
            tryCompare(b.user_settings, "profile_save_status", "Profile saved", 10000);
            b.user_settings.close_user_settings();
            tryCompare(b, "app_screen", 2, 10000);

            b.open_profile(harness.user_id("vera"));
            const card = card_of(w, b, harness.user_id("vera"));
            tryVerify(() => shown(card, "ProfileSections"), 10000);
            const sections = Tree.find(card, "ProfileSections").item;
            const status = Tree.find(sections, "ProfileStatusSection").item;
            const about = Tree.find(sections, "ProfileAboutSection").item;
            verify(status && about);
            verify(!Tree.find(sections, "ProfileActivitySection").active);
            const status_body = Tree.find(status, "ProfileSectionBody");
            compare(status_body.text, "On a <i>walk</i>");
            compare(status_body.textFormat, Text.PlainText);
            compare(status_body.font.pixelSize, 14);
            const about_body = Tree.find(about, "ProfileSectionBody");
            compare(about_body.text, "Line one\n<b>Line two</b>");
            compare(about_body.textFormat, Text.PlainText);
            compare(about_body.lineCount, 2);
            // STATUS comes before ABOUT ME.
            verify(status.mapToItem(sections, 0, 0).y < about.mapToItem(sections, 0, 0).y);
        }

        function test_outside_texts_are_plain_and_the_keyboard_reaches_the_actions() {
            const w = open_window();
            const b = harness.bridge;
            for (const name of ["vera", "mark"]) add(name);
            harness.befriend("vera", "mark");
            sign_in(b, "vera");
            b.open_profile(harness.user_id("mark"));
            const card = card_of(w, b, harness.user_id("mark"));
            // Every text of the card that shows outside data takes it as plain text.
            for (const name of ["ProfileDisplayName", "ProfileUsername", "ProfilePresenceLabel"])
                compare(Tree.find(card, name).textFormat, Text.PlainText, name);

            // Tab goes from button to button; Return presses the one that has the keyboard.
            const message = Tree.find(card, "MessageButton").item;
            message.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => message.activeFocus);
            compare(harness.accessible_role(message), Accessible.Button);
            compare(harness.accessible_text(message, "name"), "Message");
            harness.key_click(w, Qt.Key_Tab);
            const fav = Tree.find(card, "FavoriteToggleButton").item;
            tryVerify(() => fav.activeFocus);
            harness.key_click(w, Qt.Key_Tab);
            const block = Tree.find(card, "BlockButton").item.children[0];
            tryVerify(() => block.activeFocus);
            compare(harness.accessible_text(block, "name"), "Block");
            harness.key_click(w, Qt.Key_Return);
            tryVerify(() => shown(card, "BlockConfirmPrompt"), 10000);
            const yes = Tree.find(Tree.find(card, "BlockConfirmPrompt").item, "BlockConfirmYes");
            compare(harness.accessible_text(yes, "name"), "Yes, block");
        }
    }
}
