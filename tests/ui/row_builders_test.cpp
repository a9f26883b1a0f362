/*
 * Feeds small hand-made API records to the row builders and checks the text, flags and order of
 * the rows that come back. The helpers in the unnamed namespace fill just the fields a case needs,
 * and the tests pass the records with a selection, a filter or the current time. Time is an
 * argument rather than a clock reading, so the edges of the presence window can be hit to the
 * millisecond. The tests share that one constant and no mutable state, so they can run in any
 * order. Rows are mostly read by index, so the order of the input is part of what is checked.
 */
#include "ui/rows/row_builders.hpp"

#include <gtest/gtest.h>

#include "ui/rows/settings_rows.hpp"

namespace ui = quorvane::ui;
namespace api = quorvane::api;

namespace {

// Milliseconds, like the last-seen stamps compared with it. A stamp of builders_now - 90'000 is
// the first that counts as offline, and builders_now - 89'999 is still online.
constexpr std::int64_t builders_now = 1'700'000'000'000;

// The username gets the suffix "_u" so that a search can hit it without hitting the display name:
// "carl_u" is found in "Carl_u" but not in "Carl". Nickname, presence and last-seen time are left
// to the caller.
api::Friend buddy(std::string id, std::string name) {
    api::Friend f;
    f.user_id = std::move(id);
    f.display_name = name;
    f.username = name + "_u";
    return f;
}

// A last_seen of 0 stands for a member who was never seen. The display name is the same for each
// member, so tests tell the rows apart by position.
api::Member row_member(std::string id, std::int64_t last_seen, bool bot = false) {
    api::Member m;
    m.user_id = std::move(id);
    m.display_name = "M";
    m.last_seen_at = last_seen;
    m.is_bot = bot;
    return m;
}

api::Conversation row_conv(std::string id, std::string kind, std::string title, bool support = false, bool unread = false) {
    api::Conversation c;
    c.conversation_id = std::move(id);
    c.kind = std::move(kind);
    c.title = std::move(title);
    c.is_support = support;
    c.unread = unread;
    return c;
}

// An aggregate, so that a test can name just the fields it cares about with designated
// initializers, which must follow the order of declaration here. The id has no default and has to
// be given: left out, it would be a null pointer that chan then assigns to a string.
struct ChannelSpec {
    const char* id;
    const char* name = "";
    const char* type = "text";
    bool announcement = false;
    bool system = false;
    bool muted = false;
};

api::Channel chan(const ChannelSpec& spec) {
    api::Channel c;
    c.conversation_id = spec.id;
    c.name = spec.name;
    c.channel_type = spec.type;
    c.is_announcement = spec.announcement;
    c.is_system = spec.system;
    c.muted = spec.muted;
    return c;
}

// The permissions are a bit mask, one bit for each switch: 0x3 sets the lowest two.
api::Role row_role(std::string id, std::string name, std::string color, std::int64_t position, std::uint32_t permissions) {
    api::Role r;
    r.role_id = std::move(id);
    r.name = std::move(name);
    r.color = std::move(color);
    r.position = position;
    r.permissions = permissions;
    return r;
}

}  // namespace

// A server without a name gets "#" as its initial, and a name gives its first letter in upper
// case, "zeta" becoming "Z".
TEST(RowBuilders, ServersAndConversations) {
    std::vector<api::Server> servers(2);
    servers[0].server_id = "s1";
    servers[1].server_id = "s2";
    servers[1].name = "zeta";
    const auto rows = ui::build_server_items(servers, "s2");
    EXPECT_EQ(rows[0].initial, "#");
    EXPECT_FALSE(rows[0].selected);
    EXPECT_EQ(rows[1].initial, "Z");
    EXPECT_TRUE(rows[1].selected);
    // An empty selection marks no row; it does not fall back to the first server.
    EXPECT_FALSE(ui::build_server_items(servers, "")[0].selected);

    // Three conversations give two rows, since the channel is left out here. The support
    // conversation therefore lands at index 1, and its row reads "Support" in place of its own
    // title "Team".
    const std::vector conversations{row_conv("c1", "direct", "Bo"), row_conv("c2", "channel", "general"),
                                    row_conv("c3", "group", "Team", true, true)};
    const auto conv = ui::build_conversation_items(conversations, "c1");
    ASSERT_EQ(conv.size(), 2u);
    EXPECT_TRUE(conv[0].selected);
    EXPECT_EQ(conv[1].title, "Support");
    EXPECT_TRUE(conv[1].unread);
}

// The second argument of filter_friends picks the tab: 0 is everyone, 1 those online, 2 the
// favorites. The three friends are set up so that each tab gives a different count. The search
// ignores case and still finds a friend by the display name when a nickname is shown instead.
TEST(RowBuilders, FriendsFilterAndRows) {
    auto a = buddy("a", "Anna");
    a.nickname = "Bo";
    a.favorite = true;
    a.status_message = "busy";
    a.mutual_servers = {"S1"};
    a.presence = "idle";
    auto b = buddy("b", "Carl");
    b.mutual_servers = {"S1", "S2"};
    // Exactly 90,000 ms is already outside the presence window, while the next friend, one
    // millisecond younger, is inside. Together they pin the comparison as strict.
    b.last_seen_at = builders_now - 90'000;
    auto c = buddy("c", "Dora");
    c.last_seen_at = builders_now - 89'999;
    const std::vector<api::Friend> all{a, b, c};

    EXPECT_EQ(ui::filter_friends(all, 0, "", builders_now).size(), 3u);
    EXPECT_EQ(ui::filter_friends(all, 1, "", builders_now).size(), 2u);  // idle and seen 89,999 ms ago
    EXPECT_EQ(ui::filter_friends(all, 2, "", builders_now).size(), 1u);  // favorites
    EXPECT_EQ(ui::filter_friends(all, 0, "BO", builders_now).size(), 1u);  // by the nickname
    EXPECT_EQ(ui::filter_friends(all, 0, "anna", builders_now).size(), 1u);  // by the display name
    EXPECT_EQ(ui::filter_friends(all, 0, "carl_u", builders_now).size(), 1u);  // by the username

    // The key states are looked up by user id. Only "a" has an entry, so the row of "b" carries an
    // empty state.
    const auto rows = ui::build_friend_items(all, {{"a", "verified"}}, builders_now);
    EXPECT_EQ(rows[0].name, "★ Bo");
    // The initial comes from the nickname, not from the star put before a favorite's name.
    EXPECT_EQ(rows[0].initial, "B");
    // A status message takes precedence over the mutual servers: this friend has both "busy" and
    // "S1", and only "busy" is shown. The next friend has no message, so the servers are listed.
    EXPECT_EQ(rows[0].detail, "@Anna_u · busy");
    EXPECT_EQ(rows[0].key_state, "verified");
    EXPECT_TRUE(rows[0].status_line.startsWith("Idle · friends since "));
    EXPECT_EQ(rows[1].detail, "@Carl_u · S1, S2");
    EXPECT_FALSE(rows[1].online);
    EXPECT_EQ(rows[1].key_state, "");
}

// The status line's word and the dot come from the one presence rule: a presence without a word
// of its own reads as the dot shows.
TEST(RowBuilders, FriendStatusLineAgreesWithTheDot) {
    // An explicit "offline" or "invisible" beats a recent last-seen time, and "online", "idle" and
    // "dnd" count without one. Any other word in the table leaves the decision to the time: "away"
    // seen 10,000 ms ago is online, and "Online" with a capital, never seen, is offline because
    // the match is by exact case.
    struct Case {
        const char* presence;
        std::int64_t seen_ago;  // 0: never seen
        bool online;
        const char* word;
    } cases[] = {
        {"", 10'000, true, "Online"},           {"", 120'000, false, "Offline"},
        {"offline", 10'000, false, "Offline"},  {"online", 0, true, "Online"},
        {"idle", 0, true, "Idle"},              {"dnd", 0, true, "Do not disturb"},
        {"invisible", 10'000, false, "Offline"}, {"invisible", 0, false, "Offline"},
        {"away", 10'000, true, "Online"},       {"Online", 0, false, "Offline"},
    };
    for (const auto& c : cases) {
        auto f = buddy("f", "Fay");
        f.presence = c.presence;
        // Zero must stay zero here. Computing builders_now - 0 would mean seen this very moment
        // and turn the never-seen cases into online ones.
        f.last_seen_at = c.seen_ago ? builders_now - c.seen_ago : 0;
        const auto row = ui::build_friend_items(std::vector{f}, {}, builders_now).at(0);
        EXPECT_EQ(row.online, c.online) << c.presence << " " << c.seen_ago;
        // Only the start of the line is compared; what follows "friends since" is not checked.
        EXPECT_TRUE(row.status_line.startsWith(QString::fromUtf8(c.word) + " · friends since "))
            << c.presence << " " << c.seen_ago << ": " << row.status_line.toStdString();
    }
}

// These rows know a presence and no last-seen time: only "online", "idle" and "dnd" are online.
TEST(RowBuilders, RequestsSuggestionsAndSearch) {
    // "away" is offline in these rows, though a friend row with a recent last-seen time shows it
    // online. "Offline" and "offline" both end up offline, the first simply as a word that is not
    // one of the three.
    const std::pair<const char*, bool> presences[] = {{"", false},       {"Offline", false}, {"offline", false},
                                                      {"online", true},  {"idle", true},     {"dnd", true},
                                                      {"invisible", false}, {"away", false}};
    for (const auto& [presence, online] : presences) {
        api::IncomingFriendRequest in;
        in.presence = presence;
        api::FriendSuggestion suggestion;
        suggestion.presence = presence;
        api::PeopleSearchResult found;
        found.presence = presence;
        EXPECT_EQ(ui::build_request_items(std::vector{in}, builders_now).at(0).online, online) << presence;
        EXPECT_EQ(ui::build_suggestion_items(std::vector{suggestion}).at(0).online, online) << presence;
        EXPECT_EQ(ui::build_people_search_items(std::vector{found}).at(0).online, online) << presence;
    }

    // Seven suggestions go in and six rows come out, so the list is cut at six. The first one is
    // filled in to show that the cut keeps the front of the list.
    std::vector<api::FriendSuggestion> suggestions(7);
    suggestions[0].username = "x";
    suggestions[0].mutual_servers = {"A", "B"};
    const auto sugg = ui::build_suggestion_items(suggestions);
    EXPECT_EQ(sugg.size(), 6u);
    EXPECT_EQ(sugg[0].subtitle, "@x · A, B");

    api::OutgoingFriendRequest out;
    // A time of 0 is treated as unknown: the text after the separator stays empty instead of
    // showing an age counted from the epoch.
    out.sent_at = 0;
    EXPECT_EQ(ui::build_outgoing_request_items(std::vector{out}, builders_now)[0].subtitle, "Sent · ");
}

TEST(RowBuilders, ChannelsSplitAndLabels) {
    const std::vector channels{chan({.id = "t1", .name = "news", .announcement = true, .muted = true}),
                               chan({.id = "t2", .name = "general"}),
                               chan({.id = "v1", .name = "talk", .type = "voice", .announcement = true})};
    // The flag chooses the kind of channel: false gives the text channels, true the voice ones,
    // each in source order. Being an announcement channel adds nothing to the label, as "news" and
    // "talk" show; only muting adds a sign.
    const auto text = ui::build_channel_items(channels, false, "t2");
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0].label, "news 🔇");
    EXPECT_EQ(text[1].label, "general");
    EXPECT_TRUE(text[1].selected);
    const auto voice = ui::build_channel_items(channels, true, "t2");
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_EQ(voice[0].label, "talk");
    EXPECT_TRUE(voice[0].is_voice);
}

// A member gets one badge, and the order of precedence matters: the owner who is also an admin
// shows "OWNER", and a bot that is also a moderator shows "MOD". Only a bot without such a role
// shows "*bot".
TEST(RowBuilders, MemberBadgesAndPresence) {
    auto owner = row_member("o", builders_now - 1000);
    owner.is_owner = true;
    owner.platform_role = "admin";
    auto bot_mod = row_member("b1", 0, true);
    bot_mod.platform_role = "moderator";
    auto bot = row_member("b2", 0, true);
    const auto rows = ui::build_member_items(std::vector{owner, bot_mod, bot, row_member("x", builders_now - 90'000),
                                                         row_member("y", builders_now - 89'999), row_member("z", 0)},
                                             builders_now);
    EXPECT_EQ(rows[0].badge, "OWNER");
    // rgb() carries the alpha in its top byte, so the mask leaves red, green and blue for the
    // comparison.
    EXPECT_EQ(rows[0].badge_color.rgb() & 0xFFFFFF, 0xD1BC4Du);
    EXPECT_EQ(rows[0].badge_text_color.rgb() & 0xFFFFFF, 0x0D0D05u);
    EXPECT_EQ(rows[1].badge, "MOD");
    EXPECT_EQ(rows[2].badge, "*bot");
    EXPECT_EQ(rows[2].badge_color.rgb() & 0xFFFFFF, 0x4DB884u);
    EXPECT_FALSE(rows[3].online);
    EXPECT_TRUE(rows[4].online);
    EXPECT_FALSE(rows[5].online);
}

TEST(RowBuilders, ReportsAdminUsersAndCard) {
    api::Report r;
    // Reasons are matched by exact case, so "Spam" is not recognised and falls back to "Other".
    r.reason = "Spam";
    api::Report r2;
    r2.reason = "illegal_content";
    const auto reports = ui::build_report_items(std::vector{r, r2}, builders_now);
    EXPECT_EQ(reports[0].reason, "Other");
    EXPECT_EQ(reports[1].reason, "Illegal content");

    api::AdminUser banned;
    banned.username = "Bob";
    banned.display_name = "Bobby";
    banned.role = "owner";
    banned.banned = true;
    api::AdminUser me;
    me.username = "me";
    me.role = "user";
    me.muted = true;
    const std::vector users{banned, me};
    // The query is trimmed and compared without regard to case, so "  BOB " finds the username
    // "Bob". The last argument names the user who is looking at the list.
    const auto rows = ui::build_admin_user_items(users, "  BOB ", "me");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].detail, "owner · permanent ban");
    EXPECT_TRUE(rows[0].rank_locked);
    const auto all = ui::build_admin_user_items(users, "", "me");
    EXPECT_EQ(all[1].detail, "user · muted");
    // The viewer's own row is locked too, although the role is a plain "user".
    EXPECT_TRUE(all[1].rank_locked);

    // A null pointer is valid input and gives a card that is marked as not present. An info record
    // with nothing but the ban set still gives a present card, with dashes for the values it
    // lacks.
    EXPECT_FALSE(ui::build_admin_user_card(nullptr).present);
    api::AdminUserInfo info;
    info.banned = true;
    const auto card = ui::build_admin_user_card(&info);
    EXPECT_EQ(card.ban_text, "permanent ban");
    EXPECT_EQ(card.last_seen, "—");
    EXPECT_EQ(card.servers, "—");
    EXPECT_EQ(card.mute_text, "not muted");
    EXPECT_TRUE(card.present);
}

TEST(RowBuilders, SmallLists) {
    EXPECT_EQ(ui::quick_reaction_list().size(), 6u);
    // The heart is two code points, the second asking for the emoji form. The comparison is exact,
    // so dropping U+FE0F would fail it.
    EXPECT_EQ(ui::quick_reaction_list()[1], QString::fromUtf8("\u2764\ufe0f"));
    // A row is found by the source's id and read by its title and program; windows that still
    // read alike are numbered, so no two rows look the same.
    using Source = api::ShareSource;
    const std::vector<Source> sources{{Source::Kind::Monitor, "HDMI-1", "HDMI-1"},
                                      {Source::Kind::Window, "0x3a00007", "Editor"},
                                      {Source::Kind::Window, "0x3a0001c", "Editor"},
                                      {Source::Kind::Window, "0x1", "Quorvane", "Quorvane"},
                                      {Source::Kind::Window, "0x2", "Quorvane", "Firefox-esr"},
                                      {Source::Kind::Window, "0x3", "Quorvane", "Quorvane"},
                                      {Source::Kind::Window, "0x4", "Notes", "Gedit"},
                                      {Source::Kind::Monitor, "DP-2", "DP-2"}};
    // Numbers are given within a group of equal title and program, in source order. "0x1" and
    // "0x3" share both and become 1 and 2, while "0x2" has the same title but another program and
    // needs no number. The prefix in the id keeps monitors and windows apart.
    const std::vector<std::pair<QString, QString>> want{
        {"monitor:HDMI-1", "HDMI-1 — entire screen"},
        {"window:0x3a00007", "Editor (1) — app window"},
        {"window:0x3a0001c", "Editor (2) — app window"},
        {"window:0x1", "Quorvane (Quorvane, 1) — app window"},
        {"window:0x2", "Quorvane (Firefox-esr) — app window"},
        {"window:0x3", "Quorvane (Quorvane, 2) — app window"},
        {"window:0x4", "Notes (Gedit) — app window"},
        {"monitor:DP-2", "DP-2 — entire screen"}};
    const auto share = ui::build_share_source_items(sources);
    ASSERT_EQ(share.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(share[i].id, want[i].first) << i;
        EXPECT_EQ(share[i].label, want[i].second) << i;
    }
    // The user's own row is left out; the others carry their gain, 1.0 when none is set.
    const auto voice = ui::build_voice_participant_items(
        std::vector<api::UserBrief>{{"u1", "A"}, {"u-me", "Me"}, {"u2", "B"}}, {{"u1", 2.5f}, {"u-me", 3.0f}}, "u-me");
    ASSERT_EQ(voice.size(), 2u);
    EXPECT_EQ(voice[0].id, "u1");
    EXPECT_DOUBLE_EQ(voice[0].volume, 2.5);
    EXPECT_EQ(voice[1].id, "u2");
    EXPECT_DOUBLE_EQ(voice[1].volume, 1.0);
    api::Message pin;
    pin.attachment_url = "k";
    // A pinned message with an attachment and no text still needs something to read, hence the
    // placeholder.
    EXPECT_EQ(ui::build_pinned_items(std::vector{pin})[0].text, "[image]");
}

// Each row is one device, its value the device's id; the selection marks one row at most.
TEST(SettingsRows, DevicesAreRowsByTheirIds) {
    using Info = quorvane::platform::AudioDeviceInfo;
    // Two devices share a name, so only the id can tell them apart. The third has its id as its
    // name, and its label is built from the CARD part: "PCH (direct hardware)".
    const std::vector<Info> headsets{{"usb-1", "Headset"}, {"usb-2", "Headset"}, {"hw:CARD=PCH,DEV=0", "hw:CARD=PCH,DEV=0"}};
    // The labels, values and selected lists must have the same length. Only the labels are
    // compared with the row count, and the loop below then uses the same index for the other two.
    struct Case {
        const char* what;
        std::vector<Info> devices;
        std::optional<std::string> chosen;
        std::vector<std::string> labels;
        std::vector<std::string> values;
        std::vector<bool> selected;
    };
    // Row 0 is the system default with an empty value, so the devices start at row 1. It is
    // selected when nothing was chosen. A choice that matches no device adds a row at the end,
    // which is why one device gives three rows in the last case.
    const std::vector<Case> cases{
        {"no devices", {}, std::nullopt, {"System default"}, {""}, {true}},
        {"the second of two alike", headsets, "usb-2",
         {"System default", "Headset", "Headset", "PCH (direct hardware)"}, {"", "usb-1", "usb-2", "hw:CARD=PCH,DEV=0"},
         {false, false, true, false}},
        // A setting saved as a name picks the first device of that name, and only it.
        {"a name saved before ids", headsets, "Headset", {"System default", "Headset", "Headset", "PCH (direct hardware)"},
         {"", "usb-1", "usb-2", "hw:CARD=PCH,DEV=0"}, {false, true, false, false}},
        // The saved device that is not connected stays the choice and says so.
        {"a device gone", {{"mic-id", "mic"}}, "old", {"System default", "mic", "old (not found)"}, {"", "mic-id", "old"},
         {false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = ui::build_device_items(c.devices, c.chosen);
        ASSERT_EQ(rows.size(), c.labels.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].label.toStdString(), c.labels[i]);
            EXPECT_EQ(rows[i].value.toStdString(), c.values[i]);
            EXPECT_EQ(rows[i].selected, c.selected[i]) << "row " << i;
        }
    }
}

TEST(SettingsRows, ChannelsRolesAndMembers) {

    const std::vector channels{chan({.id = "general", .name = "general"}),
                               chan({.id = "rules", .name = "rules", .system = true}),
                               chan({.id = "news", .name = "news", .announcement = true}),
                               chan({.id = "v1", .type = "voice"}), chan({.id = "v2", .type = "voice"}),
                               chan({.id = "v3", .type = "voice"})};
    // The third channel id opens a row for renaming, the next one opens its overwrites. Moves stay
    // among channels of the same group: "general" cannot move past the system or announcement
    // channel, while the voice channels move among themselves, the first only down, the last only
    // up and the middle one both ways.
    const auto rows = ui::build_channel_edit_items(channels, "v2", "news");
    EXPECT_FALSE(rows[0].can_move_up || rows[0].can_move_down);
    EXPECT_FALSE(rows[1].can_move_up || rows[1].can_move_down);
    EXPECT_TRUE(rows[2].editing_overwrites);
    EXPECT_TRUE(rows[3].can_move_down && !rows[3].can_move_up);
    EXPECT_TRUE(rows[4].renaming && rows[4].can_move_up && rows[4].can_move_down);
    EXPECT_TRUE(rows[5].can_move_up && !rows[5].can_move_down);

    const api::Role base = row_role("r0", "everyone", "", 0, 0);
    const api::Role mod = row_role("r1", "mod", "#112233", 1, 0x3);
    const std::vector roles{base, mod};
    const auto perms = ui::build_role_permission_items(mod);
    ASSERT_EQ(perms.size(), 9u);
    EXPECT_TRUE(perms[0].granted && perms[1].granted && !perms[2].granted);
    // The pair is allow, then deny. Bit 0x2 is in both masks and reads as allowed, state 1; bit
    // 0x4 is only in the deny mask 0x6, state 2; bit 0x1 is in neither, state 0.
    const auto grid = ui::build_overwrite_grid({{"r1", {0x2, 0x6}}}, "r1");
    EXPECT_EQ(grid[1].state, 1);  // allow wins
    EXPECT_EQ(grid[2].state, 2);
    EXPECT_EQ(grid[0].state, 0);
    // The base role at position 0 cannot be handed out, so one of the two roles remains. The role
    // list on the next line still shows both.
    EXPECT_EQ(ui::grantable_roles(roles).size(), 1u);
    EXPECT_EQ(ui::build_role_list_items(roles, "r1").size(), 2u);
    EXPECT_TRUE(ui::build_overwrite_target_items(roles, {{"r0", {1, 0}}}, "r1")[0].has_overwrite);

    api::Member plain = row_member("p", 0);
    api::Member owner = row_member("o", 0);
    owner.is_owner = true;
    // The owner also holds "mod", yet the summary reads "Owner": ownership comes before the roles.
    // The chip for "mod" is still shown as granted.
    owner.roles = {{"r1", "mod", "#fff"}};
    const auto members = ui::build_member_manage_items(std::vector{plain, owner}, ui::grantable_roles(roles), "o");
    EXPECT_EQ(members[0].role_summary, "Member");
    EXPECT_EQ(members[1].role_summary, "Owner");
    EXPECT_TRUE(members[1].selected);
    ASSERT_EQ(members[1].roles.size(), 1);
    EXPECT_TRUE(members[1].roles[0].granted);
    EXPECT_FALSE(members[1].roles[0].pending);
    // A grant under way marks that member's chip of that role alone.
    const auto waiting = ui::build_member_manage_items(std::vector{plain, owner}, ui::grantable_roles(roles), "",
                                                       [](std::string_view user, std::string_view role_id) {
                                                           // The callback is asked with a user id and a role
                                                           // id, and both have to match. The owner's chip for
                                                           // the same role therefore stays as it was; without a
                                                           // callback no chip is pending.
                                                           return user == "p" && role_id == "r1";
                                                       });
    EXPECT_TRUE(waiting[0].roles[0].pending);
    EXPECT_FALSE(waiting[1].roles[0].pending);
}

// The switches the backend keeps no bit for are locked in the role editor and the overwrite
// grid; the others are not.
TEST(RowBuilders, PermissionsTheBackendCannotKeepAreLocked) {
    // Nothing is granted and no overwrite exists, so a lock seen here can come only from the
    // switch itself.
    const auto perms = ui::build_role_permission_items(row_role("r1", "mod", "", 1, 0));
    const auto grid = ui::build_overwrite_grid({}, "r1");
    // The loop below walks both lists with one index and takes the flag from the first, so they
    // need the same length and the same order of switches.
    for (const auto& rows : {perms.size(), grid.size()}) EXPECT_EQ(rows, 9u);
    for (std::size_t i = 0; i < perms.size(); ++i) {
        const auto flag = static_cast<std::uint32_t>(perms[i].bit);
        const bool unstored = flag == 0x001 || flag == 0x040 || flag == 0x080 || flag == 0x100;
        EXPECT_EQ(perms[i].locked, unstored) << perms[i].name.toStdString();
        EXPECT_EQ(grid[i].locked, unstored) << grid[i].name.toStdString();
    }
}
