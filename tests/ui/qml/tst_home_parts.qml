import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The home view's parts on their own, fed plain values and list models: the rules that decide
// what exists and what it reads. The whole view against the backend is tested with the window.
Item {
    id: root
    width: 1000
    height: 700

    Component { id: rail_c; ServerRail { height: 700 } }
    Component { id: tooltip_c; RailTooltip {} }
    Component { id: sidebar_c; DirectMessageSidebar { height: 600 } }
    Component { id: row_c; ConversationRow { width: 280 } }
    Component { id: panel_c; UserPanel { width: 320 } }
    Component { id: chat_c; ChatArea { width: 700; height: 600 } }
    AreaFixture { id: fixture; test: parts_test; chat_component: chat_c }
    Component { id: channels_c; ChannelSidebar { width: 320; height: 500 } }
    Component { id: list_c; ListModel {} }

    function model_of(rows) {
        const m = createTemporaryModel();
        for (const r of rows) m.append(r);
        return m;
    }
    function createTemporaryModel() { return list_c.createObject(root); }

    TestCase {
        id: parts_test
        name: "HomeParts"
        when: windowShown

        function cleanup() { UiScale.scale = 1.0; }

        function test_rail_badge_text_data() {
            return [
                {tag: "none", count: 0, shown: false, text: ""},
                {tag: "negative", count: -3, shown: false, text: ""},
                {tag: "one", count: 1, shown: true, text: "1"},
                {tag: "nine", count: 9, shown: true, text: "9"},
                {tag: "ten", count: 10, shown: true, text: "9+"},
                {tag: "many", count: 250, shown: true, text: "9+"},
            ];
        }
        function test_rail_badge_text(data) {
            const rail = fixture.make(rail_c, {area: fixture.area("home", {friends_online_count: data.count})});
            const badge = Tree.find(Tree.find(rail, "RailFriendsButton"), "CountBadge");
            compare(badge.active, data.shown);
            if (data.shown) {
                compare(badge.item.text, data.text);
                // The right edge stays 4 pixels right of the tile, whatever the width.
                compare(badge.x + badge.width, 64);
                compare(badge.y, 36);
            }
            // Neither the add-server nor the admin button ever carries a badge.
            verify(!Tree.find(Tree.find(rail, "RailAddServerButton"), "CountBadge").active);
        }

        function test_rail_admin_cell_collapses_without_the_right() {
            const rail = fixture.make(rail_c, {area: fixture.area("home", {admin_available: false})});
            const cell = Tree.find(rail, "RailAdminCell");
            compare(cell.height, 0);
            verify(!Tree.find(rail, "RailAdminButton").enabled);
            rail.area.admin_available = true;
            compare(cell.height, 48);
            verify(Tree.find(rail, "RailAdminButton").enabled);
        }

        function test_rail_server_list_height_data() {
            return [{tag: "empty", n: 0, h: 56}, {tag: "one", n: 1, h: 56}, {tag: "three", n: 3, h: 168},
                    {tag: "five", n: 5, h: 280}, {tag: "seven", n: 7, h: 280}];
        }
        function test_rail_server_list_height(data) {
            const rows = [];
            for (let i = 0; i < data.n; ++i)
                rows.push({id: "s" + i, icon: "", icon_url: "", initial: "S", name: "S", selected: false});
            const rail = fixture.make(rail_c, {area: fixture.area("home", {servers: model_of(rows)})});
            compare(Tree.find(rail, "ServerList").height, data.h);
        }

        function test_rail_hover_names_the_button() {
            const rail = fixture.make(rail_c, {area: fixture.area("home")});
            compare(rail.hover_text, "");
            const add = Tree.find(rail, "RailAddServerButton");
            mouseMove(add, 30, 20);
            tryCompare(rail, "hover_text", "Add a server");
            const friends = Tree.find(rail, "RailFriendsButton");
            mouseMove(friends, 30, 20);
            tryCompare(rail, "hover_text", "Friends");
            // In the rail's frame: the column's top padding counts.
            compare(rail.hover_y, friends.mapToItem(rail, 0, 0).y);
        }

        function test_rail_tooltip_box_data() {
            return [
                {tag: "scale 1", scale: 1.0, text: "Home", font: 12, radius: 8},
                {tag: "scale 1.5", scale: 1.5, text: "Home", font: 18, radius: 12},
                {tag: "long label", scale: 1.0, text: "Add a server ".repeat(12), font: 12, radius: 8},
            ];
        }
        function test_rail_tooltip_box(data) {
            UiScale.scale = data.scale;
            const t = createTemporaryObject(tooltip_c, root, {text: data.text});
            const label = Tree.find(t, "RailTooltipText");
            compare(label.font.pixelSize, data.font);
            compare(Tree.find(t, "RailTooltipBox").radius, data.radius);
            // The height and the eight pixels each side of the text stay unscaled; the text is
            // never wrapped nor cut.
            compare(t.height, 26);
            compare(label.x, 8);
            compare(t.width, label.implicitWidth + 16);
            compare(label.lineCount, 1);
            verify(!label.truncated);
        }

        function test_sidebar_bodies_follow_the_section_data() {
            return [
                {tag: "direct", section: 0, selected: false, body: "ConversationScrollList", header: "SidebarTitleBlock"},
                {tag: "server without one", section: 3, selected: false, body: "NoServerPlaceholder", header: "SidebarTitleBlock"},
                {tag: "server", section: 3, selected: true, body: "ChannelSidebar", header: "ServerHeaderRow"},
                {tag: "admin", section: 4, selected: false, body: "AdminConsoleNotice", header: "SidebarTitleBlock"},
            ];
        }
        function test_sidebar_bodies_follow_the_section(data) {
            const s = fixture.make(sidebar_c, {area: fixture.area("home", {section: data.section, server_selected: data.selected}), call: fixture.area("call")});
            for (const name of ["ConversationScrollList", "NoServerPlaceholder", "ChannelSidebar", "AdminConsoleNotice"])
                compare(Tree.find(s, name).active, name === data.body, name);
            for (const name of ["SidebarTitleBlock", "ServerHeaderRow"])
                compare(Tree.find(s, name).active, name === data.header, name);
        }

        function test_sidebar_caption_uses_full_case_mapping() {
            const s = fixture.make(sidebar_c, {area: fixture.area("home", {section: 3, section_title: "straße ünïcode"}), call: fixture.area("call")});
            compare(Tree.find(s, "SectionCaption").text, "STRASSE ÜNÏCODE");
            compare(Tree.find(s, "SectionTitle").text, "straße ünïcode");
        }

        function test_sidebar_own_sizes_ignore_the_scale() {
            UiScale.scale = 1.5;
            const s = fixture.make(sidebar_c, {area: fixture.area("home", {sidebar_width: 250}), call: fixture.area("call")});
            compare(s.width, 254);
            compare(Tree.find(s, "SidebarDragHandle").width, 4);
            compare(Tree.find(s, "SidebarDragHandle").x, 250);
        }

        function test_sidebar_drag_sends_window_coordinates() {
            const s = fixture.make(sidebar_c, {x: 72, area: fixture.area("home", {sidebar_width: 260}), call: fixture.area("call")});
            const started = fixture.on(s.area, "begin_sidebar_resize");
            const moved = fixture.on(s.area, "sidebar_resize_moved");
            const finished = fixture.on(s.area, "end_sidebar_resize");
            const area = Tree.find(s, "SidebarDragArea");
            mousePress(area, 2, 100);
            mouseMove(area, 2, 100);
            mouseMove(area, 42, 100);
            mouseRelease(area, 42, 100);
            compare(started.count, 1);
            compare(finished.count, 1);
            verify(moved.count >= 1);
            // 72 (the column's place) + 260 (the handle's place) + 42.
            compare(moved.signalArguments[moved.count - 1][0], 374);
        }

        function test_conversation_row_markers_data() {
            return [
                {tag: "plain", selected: false, unread: false, support: false, bar: false, dot: false, tag_shown: false, colour: Theme.text_muted},
                {tag: "open", selected: true, unread: false, support: false, bar: true, dot: false, tag_shown: false, colour: Theme.text},
                {tag: "open and unread", selected: true, unread: true, support: false, bar: true, dot: false, tag_shown: false, colour: Theme.text},
                {tag: "unread", selected: false, unread: true, support: false, bar: false, dot: true, tag_shown: false, colour: Theme.text},
                {tag: "support, open", selected: true, unread: false, support: true, bar: true, dot: false, tag_shown: true, colour: Theme.text},
            ];
        }
        function test_conversation_row_markers(data) {
            const r = createTemporaryObject(row_c, root, {row_title: "Ada", row_selected: data.selected,
                                                          row_unread: data.unread, row_is_support: data.support});
            compare(Tree.find(r, "SelectionBar").active, data.bar);
            compare(Tree.find(r, "UnreadBar").active, data.dot);
            compare(Tree.find(r, "SupportTag").active, data.tag_shown);
            const title = Tree.find(r, "ConversationTitle");
            tryCompare(title, "color", data.colour);
            compare(title.font.family, data.unread && !data.selected ? "Roboto Medium" : "Roboto");
            if (data.tag_shown)
                compare(Tree.find(r, "SupportTag").x + Tree.find(r, "SupportTag").width, 270);
        }

        function test_user_panel_strikes_data() {
            return [
                {tag: "all on", mic: false, deaf: false, mic_struck: false, phones_struck: false},
                {tag: "muted", mic: true, deaf: false, mic_struck: true, phones_struck: false},
                {tag: "deafened", mic: false, deaf: true, mic_struck: true, phones_struck: true},
                {tag: "both", mic: true, deaf: true, mic_struck: true, phones_struck: true},
            ];
        }
        function test_user_panel_strikes(data) {
            const p = createTemporaryObject(panel_c, root, {mic_muted: data.mic, deafened: data.deaf});
            compare(Tree.find(Tree.find(p, "MicButton"), "StrikeMark").active, data.mic_struck);
            compare(Tree.find(Tree.find(p, "HeadphonesButton"), "StrikeMark").active, data.phones_struck);
            verify(!Tree.find(Tree.find(p, "SettingsButton"), "StrikeMark").active);
        }

        function test_user_panel_presence_and_badge() {
            const p = createTemporaryObject(panel_c, root, {sidebar_width: 180});
            compare(Tree.find(p, "NameColumn").width, 48);
            compare(Tree.find(p, "PresenceDot").color, Theme.presence_online);
            verify(!Tree.find(p, "OwnRoleBadge").active);
            p.home_presence_status = "idle";
            compare(Tree.find(p, "PresenceDot").color, Theme.presence_idle);
            p.home_presence_status = "dnd";
            compare(Tree.find(p, "PresenceDot").color, Theme.presence_dnd);
            p.home_presence_status = "";
            compare(Tree.find(p, "PresenceDot").color, Theme.presence_offline);
            p.own_badge = "OWNER";
            verify(Tree.find(p, "OwnRoleBadge").active);
            compare(Tree.find(p, "OwnRoleBadge").item.height, 14);
        }

        function test_channel_sections() {
            const text = model_of([{id: "t1", label: "general", selected: true, is_announcement: false, muted: false,
                                    category_id: "", can_send: true, is_voice: false}]);
            const voice = model_of([]);
            const c = createTemporaryObject(channels_c, root, {text_channels: text, voice_channels: voice});
            verify(Tree.find(c, "TextChannelsHeader").active);
            verify(Tree.find(c, "TextChannelList").active);
            verify(!Tree.find(c, "VoiceSectionGap").active);
            verify(!Tree.find(c, "VoiceChannelsHeader").active);
            voice.append({id: "v1", label: "v  lounge", selected: false, is_announcement: true, muted: true,
                          category_id: "", can_send: true, is_voice: true});
            verify(Tree.find(c, "VoiceSectionGap").active);
            verify(Tree.find(c, "VoiceChannelList").active);
            // Folding the text section drops its rows and keeps its header.
            c.text_channels_collapsed = true;
            verify(Tree.find(c, "TextChannelsHeader").active);
            verify(!Tree.find(c, "TextChannelList").active);
            // No invite code, no rights: no action buttons.
            verify(!Tree.find(c, "ServerSettingsButton").active);
            verify(!Tree.find(c, "CopyInviteLinkButton").active);
            verify(!Tree.find(c, "NewChannelButton").active);
            c.server_invite_code = "abc";
            verify(Tree.find(c, "CopyInviteLinkButton").active);
        }

        // The section appears inside the model's insert of its first row: that row is built once.
        function test_a_first_channel_makes_one_row_data() {
            return [{tag: "text", model: "text_channels", list: "TextChannelList", is_voice: false},
                    {tag: "voice", model: "voice_channels", list: "VoiceChannelList", is_voice: true}];
        }
        function test_a_first_channel_makes_one_row(data) {
            const props = {text_channels: model_of([]), voice_channels: model_of([])};
            const c = createTemporaryObject(channels_c, root, props);
            verify(!Tree.find(c, data.list).active);
            props[data.model].append({id: "c1", label: "general", selected: false, is_announcement: false,
                                      muted: false, category_id: "", can_send: true, is_voice: data.is_voice});
            verify(Tree.find(c, data.list).active);
            tryVerify(() => Tree.find_all(c, "ChannelRow").length === 1);
            waitForRendering(c);
            compare(Tree.find_all(c, "ChannelRow").length, 1);
            props[data.model].append({id: "c2", label: "second", selected: false, is_announcement: false,
                                      muted: false, category_id: "", can_send: true, is_voice: data.is_voice});
            tryVerify(() => Tree.find_all(c, "ChannelRow").length === 2);
            waitForRendering(c);
            compare(Tree.find_all(c, "ChannelRow").map(r => r.channel_id).sort(), ["c1", "c2"]);
        }

        function test_chat_area_swaps_welcome_and_conversation() {
            const a = fixture.chat_with({});
            verify(Tree.find(a, "WelcomePane").active);
            verify(!Tree.find(a, "ConversationView").active);
            a.conversation.chat_visible = true;
            verify(!Tree.find(a, "WelcomePane").active);
            const view = Tree.find(a, "ConversationView").item;
            a.conversation.chat_title = "Other";
            compare(Tree.find(a, "ConversationView").item, view);
        }

        // The glow is a shader effect the software renderer leaves out (the tests' renderer):
        // there its breathing would wake the program 60 times a second for nothing drawn.
        function test_welcome_glow_rests_where_it_is_not_drawn() {
            const a = fixture.chat_with({});
            const glow = Tree.find(a, "WelcomeGlow");
            verify(glow !== null);
            compare(glow.drawn, GraphicsInfo.api !== GraphicsInfo.Software);
            compare(glow.breathing, glow.drawn && glow.visible);
            if (glow.drawn) return;
            const phase = glow.phase;
            wait(300);
            compare(glow.phase, phase);
        }

        function test_conversation_slots_data() {
            return [
                {tag: "direct with a friend", props: {chat_is_direct: true}, on: ["ChatHeaderAvatar", "SecureChannelPill", "DisappearTimerButton", "StoreToggleButton", "ClearHistoryButton", "NoMessagesText"], off: ["HeaderHashMark", "SafetyNumberText", "VerifyKeyButton", "MuteChannelButton", "EphemeralMark"]},
                {tag: "safety number, no record", props: {chat_is_direct: true, chat_safety_number: "12 34"}, on: ["SafetyNumberText", "VerifyKeyButton"], off: ["KeyVerifiedMark", "KeyChangedMark"]},
                {tag: "verified", props: {chat_is_direct: true, chat_safety_number: "12 34", chat_key_state: "verified"}, on: ["KeyVerifiedMark"], off: ["KeyChangedMark", "VerifyKeyButton"]},
                {tag: "changed", props: {chat_is_direct: true, chat_safety_number: "12 34", chat_key_state: "changed"}, on: ["KeyChangedMark", "VerifyKeyButton"], off: ["KeyVerifiedMark"]},
                {tag: "channel", props: {chat_is_channel: true, chat_peer_not_friend: true}, on: ["HeaderHashMark", "MuteChannelButton"], off: ["ChatHeaderAvatar", "StoreToggleButton", "ClearHistoryButton", "EphemeralMark", "SecureChannelPill"]},
                {tag: "clearing wins", props: {chat_clearing: true, chat_wipe_prompt: true}, on: ["ClearingText"], off: ["WipePrompt", "WipeYesButton", "ClearHistoryButton"]},
                {tag: "wipe prompt", props: {chat_wipe_prompt: true}, on: ["WipePrompt", "WipeYesButton", "WipeNoButton"], off: ["ClearingText", "ClearHistoryButton"]},
                {tag: "error over notice", props: {chat_error: "x", composer_link_status: "y"}, on: ["ComposerErrorLine"], off: ["ComposerWarningLine"]},
                {tag: "notice", props: {composer_link_status: "y"}, on: ["ComposerWarningLine", "AttachImageButton", "ComposerHint"], off: ["ComposerErrorLine"]},
                {tag: "editing", props: {composer_editing: true, composer_text: "hi"}, on: ["EditingBanner", "EditCancelButton"], off: ["AttachImageButton", "VoiceNoteButton", "ComposerHint"]},
                {tag: "cannot send", props: {composer_enabled: false}, on: [], off: ["AttachImageButton", "VoiceNoteButton"]},
                {tag: "voice room without peers", props: {chat_is_voice_or_group: true, chat_voice_joined: true, voice_participant_names: "Ada"}, on: ["VoiceJoinButton", "ChatHeaderInfoB"], off: ["VoiceVolumePanel", "ChatHeaderInfoA"]},
            ];
        }
        function test_conversation_slots(data) {
            const props = Object.assign({chat_visible: true}, data.props);
            const a = fixture.chat_with(props);
            const view = Tree.find(a, "ConversationView").item;
            for (const name of data.on)
                verify(Tree.find(view, name).active, name + " shown");
            for (const name of data.off)
                verify(!Tree.find(view, name).active, name + " absent");
        }

        function test_composer_keys_and_send() {
            const suggestions = model_of([{text: "@ada"}, {text: "@bob"}, {text: "@cy"}]);
            const a = fixture.chat_with({chat_visible: true});
            const picked = fixture.calls(a, "insert_mention");
            const submitted = fixture.calls(a, "submit_composer");
            const input = Tree.find(a, "ComposerInput");
            input.forceActiveFocus();
            // Empty draft: the send button is off, Enter still submits.
            verify(!Tree.find(a, "SendButton").parent.parent.send_enabled);
            keyClick(Qt.Key_Return);
            compare(submitted.count, 1);
            a.conversation.composer_suggestions = suggestions;
            compare(a.mention_selection, 0);
            keyClick(Qt.Key_Down); keyClick(Qt.Key_Down); keyClick(Qt.Key_Down);
            compare(a.mention_selection, 2);
            keyClick(Qt.Key_Return);
            compare(picked.count, 1);
            compare(picked.signalArguments[0][0], "@cy");
            compare(submitted.count, 1);
            keyClick(Qt.Key_Up); keyClick(Qt.Key_Up); keyClick(Qt.Key_Up);
            compare(a.mention_selection, 0);
        }

        function test_emoji_button_appends_as_an_edit() {
            const a = fixture.chat_with({chat_visible: true, composer_text: "hi"});
            const edited = fixture.calls(a, "composer_text_edited");
            mouseClick(Tree.find(a, "EmojiButton"));
            compare(edited.count, 1);
            compare(edited.signalArguments[0][0], "hi😊");
            a.conversation.quick_reactions = model_of([{text: "👍"}, {text: "❤️"}]);
            mouseClick(Tree.find(a, "EmojiButton"));
            compare(edited.signalArguments[1][0], "hi👍");
        }

        function test_volume_moves_report_once_after_the_shipped_delay() {
            const a = fixture.chat_with({});
            compare(a.volume_delay, 400);
            const reported = fixture.calls(a, "set_peer_volume");
            a.peer_volume_moved("ada", 0.2);
            a.peer_volume_moved("ada", 0.5);
            a.peer_volume_moved("bob", 0.7);
            tryCompare(reported, "count", 1, 5000);
            compare(reported.count, 1);
            compare(reported.signalArguments[0][0], "bob");
            compare(reported.signalArguments[0][1], 0.7);
        }
    }

    Component { id: signalSpy; SignalSpy {} }
}
