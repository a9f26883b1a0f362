// Snapshots written into the window: the home screen's sections, counters, panels and lists.
#include "crypto/stores/local_settings.hpp"
#include "media/devices/camera_scan.hpp"
#include "state/status_lines.hpp"
#include "ui/bridge/ui_bridge.hpp"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "loop_harness.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "bridge_sender.hpp"
#include "gui_app.hpp"
#include "png_bytes.hpp"
#include "fixtures/loop/toasts.hpp"

namespace ui = quorvane::ui;
namespace q = quorvane;
namespace api = quorvane::api;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;
using quorvane::testing::bridge_sender;
using quorvane::testing::gui_app;
using quorvane::testing::png_bytes;

namespace {

// Most tests here fill an AppState by hand, turn it into a snapshot with build_ui_snapshot, apply
// it through a UiBridge and read the window's properties back. Several keep one window and change
// the state between applies, so they also show what a later snapshot clears and what it leaves as
// it was. The tests with a LoopHarness go the long way round: a click is sent to the loop,
// wait_for waits until the state has changed, and a snapshot read from the loop has to be applied
// by hand before the properties follow. Shared video frames take a third path, a feed that the
// window polls between snapshots.
q::AppState owner_signed_in() {
    q::AppState s;
    api::AuthSession me;
    me.user_id = "me";
    me.display_name = "mia";
    me.role = "owner";
    me.is_staff = true;
    me.email_verified = true;
    s.connection.session = me;
    return s;
}

// The strings are taken by value and moved in. Every field besides these three keeps its default,
// so a test that depends on a title or a peer has to set it itself.
api::Conversation sync_conv(std::string id, std::string kind, bool unread) {
    api::Conversation c;
    c.conversation_id = std::move(id);
    c.kind = std::move(kind);
    c.unread = unread;
    return c;
}

// Holds one window for as long as it lives. The window keeps what earlier snapshots wrote, so a
// test that applies twice sees the difference between the two states, and a table of independent
// cases needs a new Fixture for each case.
struct Fixture {
    ui::UiBridge bridge{bridge_sender()};
    ui::MainWindow& w() { return bridge.window(); }
    // The snapshot is built from the state alone and applied at once, so the properties can be
    // read on the next line without waiting.
    void apply(const q::AppState& s) { bridge.apply(ui::build_ui_snapshot(s)); }
};

}  // namespace

TEST(WindowSync, SignedOutWritesOnlyTheRoot) {
    Fixture f;
    // A default state has no session, which is what makes this the signed-out screen 0. The only
    // thing set on it is the sign-in error.
    q::AppState s;
    s.auth.auth_error = quorvane::AuthLine{quorvane::AuthCause::Said, "Wrong password"};
    f.apply(s);
    EXPECT_EQ(f.w().app_screen(), 0);
    EXPECT_EQ(f.w().auth_error(), "Wrong password");
    EXPECT_EQ(f.w().home()->section_title(), "Direct");  // the home block was not there
    EXPECT_EQ(f.w().home()->own_display_name(), "");
}

TEST(WindowSync, SectionsCountersAndTheServerHeader) {
    Fixture f;
    auto s = owner_signed_in();
    // Three unread conversations of three kinds go in, but the unread total and the row count are
    // both 2: not every kind belongs to the direct section.
    s.conversations.conversations = {sync_conv("d", "direct", true), sync_conv("g", "group", true), sync_conv("c", "channel", true)};
    f.apply(s);
    EXPECT_EQ(f.w().app_screen(), 2);
    EXPECT_EQ(f.w().home()->direct_unread_total(), 2);
    EXPECT_TRUE(f.w().home()->home_sidebar_visible());
    EXPECT_EQ(f.w().home()->conversations()->rowCount(), 2);
    // The badge is the session's role in capitals. The initial is in capitals as well, although
    // "mia" is written in lower case.
    EXPECT_EQ(f.w().home()->own_badge(), "OWNER");
    EXPECT_EQ(f.w().home()->own_initial(), "M");

    // From here the same window gets a selected server. No navigation field is touched: the
    // selected id, matching a server in the list, is enough to turn the page to section 3 and to
    // hide the home sidebar.
    api::Server server;
    server.server_id = "s1";
    server.name = "Guild";
    server.custom_slug = "abc";
    s.servers.servers = {server};
    s.servers.selected_server_id = "s1";
    s.servers.channels.resize(5);
    // Only the ids are set. A channel whose kind is left at its default is listed among the text
    // channels, so all 5 appear there.
    for (int i = 0; i < 5; ++i) s.servers.channels[static_cast<std::size_t>(i)].conversation_id = "ch" + std::to_string(i);
    f.apply(s);
    EXPECT_EQ(f.w().home()->section(), 3);
    EXPECT_EQ(f.w().home()->section_title(), "Guild");
    EXPECT_FALSE(f.w().home()->home_sidebar_visible());
    EXPECT_EQ(f.w().home()->server_subtitle(), "/abc · 5 channels");
    EXPECT_TRUE(f.w().home()->server_can_manage());
    EXPECT_EQ(f.w().home()->text_channels()->rowCount(), 5);
    // Without a slug the subtitle loses the separator along with it: "/abc · 5 channels" becomes
    // "5 channels", and a single channel is written in the singular.
    s.servers.servers[0].custom_slug.clear();
    f.apply(s);
    EXPECT_EQ(f.w().home()->server_subtitle(), "5 channels");
    s.servers.channels.resize(1);
    f.apply(s);
    EXPECT_EQ(f.w().home()->server_subtitle(), "1 channel");
}

TEST(WindowSync, MembersPanelWidthFollowsItsPosition) {
    Fixture f;
    auto s = owner_signed_in();
    struct Case {
        float pos;
        double width;
        bool collapsed;
    };
    // Shown within the range a drag keeps and the file stores, 180 to 360.
    for (const Case& c : {Case{99.9f, 28, true}, Case{100, 180, false}, Case{250, 250, false}, Case{200, 200, false},
                          Case{360, 360, false}, Case{400, 360, false}}) {
        s.panels.members_panel_pos = c.pos;
        f.apply(s);
        // An exact comparison holds although the position is a float: the expected widths are
        // whole numbers, which a float and a double both hold exactly. The position goes into the
        // message because the cases differ in nothing else.
        EXPECT_DOUBLE_EQ(f.w().home()->members_panel_width(), c.width) << c.pos;
        EXPECT_EQ(f.w().home()->members_panel_collapsed(), c.collapsed) << c.pos;
    }
}

// With no statistics in the state the counters are drawn from the list of users: 3 in all, b
// banned, c staff by its role. Users online and servers cannot be counted that way here and show
// 0. When statistics are present they win, as the staff console case of
// PropertiesFollowTheirStateFields shows with its total of 12.
TEST(WindowSync, AdminCountersWithoutStatistics) {
    Fixture f;
    auto s = owner_signed_in();
    // The first user keeps its defaults and so counts towards the total only.
    api::AdminUser a, b, c;
    b.banned = true;
    c.role = "admin";
    s.admin.admin_users = {a, b, c};
    f.apply(s);
    EXPECT_EQ(f.w().admin()->admin_total_users(), 3);
    EXPECT_EQ(f.w().admin()->admin_banned_users(), 1);
    EXPECT_EQ(f.w().admin()->admin_staff_users(), 1);
    EXPECT_EQ(f.w().admin()->admin_online_users(), 0);
    EXPECT_EQ(f.w().admin()->admin_server_count(), 0);
}

// The detail of the owner's account or of one's own carries no staff action, as their rows do;
// only an admin or the owner changes ranks.
TEST(WindowSync, TheRankLockOfTheDetailAndWhoChangesRanks) {
    Fixture f;
    auto s = owner_signed_in();
    // One's own account is recognised by its username, which owner_signed_in leaves empty. Without
    // this line the admin "mia" would look like any other admin, and that case would expect the
    // wrong lock.
    s.connection.session->username = "mia";
    struct Case {
        const char* role;
        const char* username;
        bool locked;
    };
    // One case for each reason: "olga" is locked for her role, "mia" for being the signed-in user.
    // "sam" has the same role as "mia" and stays unlocked, so being an admin is not what locks a
    // detail.
    for (const Case& c : {Case{"owner", "olga", true}, Case{"admin", "mia", true}, Case{"user", "ann", false},
                          Case{"admin", "sam", false}}) {
        api::AdminUserInfo detail;
        detail.role = c.role;
        detail.username = c.username;
        s.admin.admin_user_detail = detail;
        f.apply(s);
        EXPECT_EQ(f.w().admin()->admin_detail_rank_locked(), c.locked) << c.username;
    }
    // With no detail loaded there is nobody to protect, and the lock reads false.
    s.admin.admin_user_detail.reset();
    f.apply(s);
    EXPECT_FALSE(f.w().admin()->admin_detail_rank_locked());

    // A role of the signed-in user, and whether the window should offer that user the changing of
    // ranks.
    struct Rank {
        const char* role;
        bool changes_ranks;
    };
    for (const Rank& r : {Rank{"owner", true}, Rank{"admin", true}, Rank{"moderator", false}, Rank{"user", false}}) {
        s.connection.session->role = r.role;
        // The flags are derived from the role so that the three session fields agree with each
        // other. The string_view is needed because the role is a char pointer, and == on two of
        // those compares addresses, not text.
        s.connection.session->is_admin = std::string_view(r.role) == "owner" || std::string_view(r.role) == "admin";
        // The moderator is the telling case: is_staff is true for that role, and still the
        // window's own_is_staff must be false. The property is therefore not a plain copy of the
        // session field with the similar name.
        s.connection.session->is_staff = s.connection.session->is_admin || std::string_view(r.role) == "moderator";
        f.apply(s);
        EXPECT_EQ(f.w().admin()->own_is_staff(), r.changes_ranks) << r.role;
    }
}

TEST(WindowSync, AnUnchangedSnapshotNotifiesNothingAndOneReactionOneRow) {
    Fixture f;
    auto s = owner_signed_in();
    // The list of conversations stays empty. The selected id and kind together with the messages
    // are enough to fill the message model.
    s.conversations.selected_conversation_id = "g";
    s.conversations.selected_conversation_kind = "group";
    for (int i = 0; i < 50; ++i) {
        api::Message m;
        m.id = "m" + std::to_string(i);
        m.author_id = "a";
        // The messages lie 1 ms apart, 49 ms from the first to the last, so they are in order and
        // fall on one day. That is why exactly one day separator is expected.
        m.sent_at = 1'700'000'000'000 + i;
        m.kind = "text";
        s.conversations.messages.push_back(m);
    }
    // The same publisher has to serve all the publishes of this test, since the test is about what
    // one snapshot changes after another. It hands each snapshot to the bridge within publish(),
    // so the model can be read straight afterwards.
    ui::SnapshotPublisher publisher([&](ui::UiSnapshot snap) { f.bridge.apply(snap); });
    publisher.publish(s);
    auto* model = f.w().conversation()->messages();
    // Watches every later change of the model and aborts the run when the model breaks Qt's rules,
    // for example by announcing rows that do not match its count. It has to exist before the
    // changes it should check.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model->rowCount(), 51);  // a day separator and 50 messages
    // The spies are made after the first publish, so the initial fill of 51 rows is not counted.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    publisher.publish(s);
    EXPECT_EQ(changed.count(), 0);
    // Message 20 sits in row 21, because the day separator takes row 0. Only this row may be
    // announced as changed; redrawing all of them would give a different count or a different
    // first row.
    s.conversations.messages[20].reactions = {{"🎉", 2, false}};
    publisher.publish(s);
    // An ASSERT, because the next line reads the first recorded signal and there would be none to
    // read if the count were 0. The first argument of dataChanged is the top left index of the
    // changed range.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 21);
    // Removing "m0" leaves 49 messages and their separator, 50 rows. The separator is named after
    // the first message of its day, so it changes from "date-sep-m0" to "date-sep-m1" without the
    // model being reset.
    s.conversations.messages.erase(s.conversations.messages.begin());
    publisher.publish(s);
    EXPECT_EQ(model->rowCount(), 50);
    // This spy has run since the first publish, so the check covers the unchanged snapshot and the
    // reaction as well as the removed message.
    EXPECT_EQ(reset.count(), 0);
    // The role is given by its number here, unlike in role_of, so this line has to change when the
    // order of the model's roles does.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::UserRole + 7).toString(), "date-sep-m1");
}

// The server settings window follows the servers area: its tab, status line, rename, overwrite
// editor, role editor and confirmations, and it falls back when the ids point at nothing.
TEST(WindowSync, ServerSettingsEditorsFollowTheState) {
    Fixture f;
    auto s = owner_signed_in();
    api::Server server;
    server.server_id = "s1";
    server.name = "Guild";
    server.is_owner = true;
    s.servers.servers = {server};
    s.servers.selected_server_id = "s1";
    s.servers.my_permissions = 4 | 16;
    api::Channel general;
    general.conversation_id = "c1";
    general.name = "general";
    // Copied from the first channel, so the two differ in id and name alone.
    api::Channel voice = general;
    voice.conversation_id = "c2";
    voice.name = "lounge";
    s.servers.channels = {general, voice};
    api::Role everyone{.role_id = "r0", .name = "everyone", .color = "#99AAB5", .position = 0, .permissions = 1};
    api::Role mods{.role_id = "r1", .name = "Mods", .color = "#FF8800", .position = 1, .permissions = 4 | 8};
    s.servers.roles = {everyone, mods};
    s.servers.server_settings_open = true;
    s.servers.server_settings_tab = 2;
    // The failure carries its text twice, with the status in front and without it. The window puts
    // its own words for the cause before the second one: "Could not rename the channel: Renaming
    // failed", with no "400" in it.
    s.servers.server_line = q::ServerLine{q::ServerCause::ChannelRenameFailed, q::client::Failure{q::client::Failure::Kind::Refused, "400: Renaming failed", 400, "Renaming failed"}};
    // The renamed channel and the one whose overwrites are edited differ on purpose: each row must
    // carry only its own flag, which two marks on one row could not show.
    s.servers.renaming_channel_id = "c2";
    s.servers.overwrite_channel_id = "c1";
    s.servers.overwrite_role_id = "r1";
    // Allowed bits come first, denied bits second. In the grid the cell of bit 4 then has state 1
    // and the cell of bit 8 state 2; 0 means that the role has no overwrite for that bit.
    s.servers.overwrites["r1"] = {4, 8};
    s.servers.editing_role_id = "r1";
    s.servers.confirm_delete_role_id = "r1";
    s.servers.confirm_delete_server = true;
    f.apply(s);

    auto& w = f.w();
    EXPECT_EQ(w.server_settings()->server_settings_tab(), 2);
    EXPECT_EQ(w.server_settings()->server_settings_status(), "Could not rename the channel: Renaming failed");
    EXPECT_TRUE(w.server_settings()->server_settings_status_is_error());
    EXPECT_TRUE(w.server_settings()->server_delete_confirm());
    // These rows are read before the next apply only. Later checks ask the model for its rows
    // again, because a new snapshot may replace them.
    const auto& channels = w.server_settings()->server_settings_channels_model().rows();
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_TRUE(channels[0].editing_overwrites);
    EXPECT_FALSE(channels[0].renaming);
    EXPECT_TRUE(channels[1].renaming);
    EXPECT_EQ(w.server_settings()->overwrites_channel_id(), "c1");
    EXPECT_EQ(w.server_settings()->overwrites_channel_name(), "general");
    // Both start at 0, the state of a cell without an overwrite, so a grid that lacks one of the
    // two bits fails the checks below instead of passing unnoticed.
    int allowed = 0, denied = 0;
    for (const auto& cell : w.server_settings()->overwrite_grid_model().rows()) {
        if (cell.bit == 4) allowed = cell.state;
        if (cell.bit == 8) denied = cell.state;
    }
    EXPECT_EQ(allowed, 1);
    EXPECT_EQ(denied, 2);
    EXPECT_EQ(w.server_settings()->editing_role_id(), "r1");
    EXPECT_EQ(w.server_settings()->editing_role_color(), "#FF8800");
    EXPECT_FALSE(w.server_settings()->editing_role_is_default());
    EXPECT_FALSE(w.server_settings()->editing_role_permissions_model().rows().empty());
    EXPECT_TRUE(w.server_settings()->role_delete_confirm());
    const auto& roles = w.server_settings()->role_list_model().rows();
    // The role being edited is the one shown as selected in the list.
    EXPECT_TRUE(std::ranges::any_of(roles, [](const auto& r) { return r.id == "r1" && r.selected; }));

    // The line's kind is the state's, not its words': a failure without an error word, and a
    // prompt.
    s.servers.server_line = q::ServerLine{q::ServerCause::SlugFailed, q::client::Failure{q::client::Failure::Kind::Refused, "400: Slug already taken", 400, "Slug already taken"}};
    f.apply(s);
    EXPECT_TRUE(w.server_settings()->server_settings_status_is_error());
    // A prompt, ids that match nothing, and closed editors.
    s.servers.server_line = q::ServerLine{q::ServerCause::EnterServerName};
    // An id that matches no channel is still handed on as it is, but there is no name to find for
    // it, so the name is emptied rather than left at "general".
    s.servers.overwrite_channel_id = "gone";
    // The stored overwrites of "r1" are still in the state. With no role chosen they belong to
    // nothing on screen, so no cell may show them.
    s.servers.overwrite_role_id.reset();
    // A role id without a role is treated in two ways: the permission rows are emptied, while the
    // colour keeps the value of the role edited before.
    s.servers.editing_role_id = "gone";
    s.servers.confirm_delete_role_id.reset();
    s.servers.renaming_channel_id.reset();
    f.apply(s);
    EXPECT_FALSE(w.server_settings()->server_settings_status_is_error());
    EXPECT_EQ(w.server_settings()->overwrites_channel_id(), "gone");
    EXPECT_EQ(w.server_settings()->overwrites_channel_name(), "");
    for (const auto& cell : w.server_settings()->overwrite_grid_model().rows()) EXPECT_EQ(cell.state, 0) << cell.bit;
    EXPECT_EQ(w.server_settings()->editing_role_color(), "#FF8800");  // left as it was
    EXPECT_FALSE(w.server_settings()->editing_role_is_default());
    EXPECT_TRUE(w.server_settings()->editing_role_permissions_model().rows().empty());
    EXPECT_FALSE(w.server_settings()->role_delete_confirm());
    EXPECT_FALSE(w.server_settings()->server_settings_channels_model().rows()[1].renaming);

    // The default role is marked as such.
    s.servers.editing_role_id = "r0";
    // The id matches a role again, so the colour that the unmatched id left alone is written once
    // more.
    f.apply(s);
    EXPECT_TRUE(w.server_settings()->editing_role_is_default());
    EXPECT_EQ(w.server_settings()->editing_role_color(), "#99AAB5");
}

// The profile card: loading while a profile is asked for, until it or an error arrives, an error
// keeps the card shown, and the presence falls back to the last sign of life when the backend
// reports none.
TEST(WindowSync, ProfileCardFollowsTheLoadedProfile) {
    Fixture f;
    auto s = owner_signed_in();
    // Nothing has been asked for yet, so an absent profile alone does not count as loading.
    f.apply(s);
    auto& w = f.w();
    EXPECT_FALSE(w.profile()->profile_loading());
    // The request is enough to bring up screen 3: the page is shown while it waits and does not
    // appear only once the profile is there.
    s.profile.profile_requested = "u2";
    f.apply(s);
    EXPECT_TRUE(w.profile()->profile_loading());
    EXPECT_EQ(w.app_screen(), 3);

    api::UserProfile p;
    p.user_id = "u2";
    p.username = "zed";
    p.display_name = "zed q";
    p.avatar_color = "#112233";
    // Blanks around the word and capitals must not matter: this is read as "dnd", which also means
    // that the user is not shown as online.
    p.presence = "  DND ";
    p.relation = "friend";
    p.is_friend = true;
    p.can_support_dm = true;
    p.mutual_servers = {"Guild", "Den"};
    s.profile.profile_card = p;
    // Whether the user is blocked comes from the friends area's list, matched by user id, and not
    // from the profile itself.
    s.friends.blocked_users = {api::UserBrief{.user_id = "u2", .display_name = "zed q"}};
    // Names the user the question is about. The card shows the question only while it shows that
    // same user, which is why it goes away further down when the card's id becomes "me".
    s.friends.block_confirm_user = "u2";
    f.apply(s);
    // profile_requested still holds "u2". The card's arrival ends the loading, not the clearing of
    // the request.
    EXPECT_FALSE(w.profile()->profile_loading());
    EXPECT_EQ(w.profile()->profile_user_id(), "u2");
    EXPECT_EQ(w.profile()->profile_initial(), "Z");
    EXPECT_EQ(w.profile()->profile_color(), QColor(0x11, 0x22, 0x33));
    EXPECT_TRUE(w.profile()->profile_is_dnd());
    EXPECT_FALSE(w.profile()->profile_is_online());
    EXPECT_TRUE(w.profile()->profile_is_other());
    EXPECT_TRUE(w.profile()->profile_can_support_dm());
    EXPECT_TRUE(w.profile()->profile_is_blocked());
    EXPECT_TRUE(w.profile()->profile_block_confirm());
    EXPECT_EQ(w.profile()->profile_mutual_servers_line(), "Servers in common: Guild, Den");

    struct Case {
        const char* presence;
        std::int64_t seen_ago_ms;  // 0: never seen
        bool online;
    };
    // The times below are reckoned from the state's own clock, so it has to be set first. Being
    // fixed, it keeps the cases independent of when the test runs.
    s.now.wall_ms = 1'767'000'000'000;  // the step the snapshot shows
    const std::int64_t now = s.now.wall_ms;
    // With no presence reported, a sign of life 1 second ago counts as online and one 200 seconds
    // ago does not. A reported presence wins over the time: "online" holds with no sign of life at
    // all, and "Idle" is not online.
    for (const Case& c : {Case{"", 1'000, true}, Case{"", 200'000, false}, Case{"", 0, false},
                          Case{"Idle", 0, false}, Case{"online", 0, true}}) {
        s.profile.profile_card->presence = c.presence;
        // Never seen has to stay 0. Subtracting 0 from the clock would give the present moment,
        // which reads as online.
        s.profile.profile_card->last_seen_at = c.seen_ago_ms == 0 ? 0 : now - c.seen_ago_ms;
        f.apply(s);
        EXPECT_EQ(w.profile()->profile_is_online(), c.online) << c.presence << " " << c.seen_ago_ms;
    }
    EXPECT_TRUE(w.profile()->profile_is_online());

    // Looking at oneself: no support chat and not another user.
    s.profile.profile_card->user_id = "me";
    // With no servers in common the whole line goes, its "Servers in common:" included.
    s.profile.profile_card->mutual_servers.clear();
    f.apply(s);
    // The profile still says can_support_dm, and the question about blocking "u2" is still open in
    // the state. Both are held back because the card now shows the signed-in user.
    EXPECT_FALSE(w.profile()->profile_can_support_dm());
    EXPECT_FALSE(w.profile()->profile_is_other());
    EXPECT_FALSE(w.profile()->profile_block_confirm());
    EXPECT_EQ(w.profile()->profile_mutual_servers_line(), "");

    // A failed reload shows its error over the card it had.
    s.profile.profile_card.reset();
    s.profile.profile_error = q::client::Failure{q::client::Failure::Kind::Refused, "404: User not found", 404, "User not found"};
    f.apply(s);
    // The request is still in the state and there is no card, but an error ends the waiting just
    // as a card does.
    EXPECT_FALSE(w.profile()->profile_loading());
    EXPECT_EQ(w.profile()->profile_error(), "Could not load the profile: User not found");
    // The id is the one of the last card. The window does not empty the card's fields when the
    // state loses its profile.
    EXPECT_EQ(w.profile()->profile_user_id(), "me");
}

// The friends panel's and the server area's own lines and dialogs follow the state, and go back
// to their empty values when the state clears them.
TEST(WindowSync, FriendsAndServerDialogsFollowTheState) {
    Fixture f;
    auto s = owner_signed_in();
    api::Server server;
    server.server_id = "s1";
    s.servers.servers = {server};
    s.servers.selected_server_id = "s1";
    s.friends.friends_tab = 2;
    s.friends.friends_notice = q::FriendsLine{q::FriendsCause::RequestSent};
    s.friends.friend_request_sending = true;
    // No friend in this state has this id. It is passed on as it stands, without a lookup.
    s.friends.block_confirm_user = "u7";
    // This one field serves two places: here it shows on the home screen, and in
    // ServerSettingsEditorsFollowTheState it is the status line of the server settings.
    s.servers.server_line = q::ServerLine{q::ServerCause::JoinFailed, q::client::Failure{q::client::Failure::Kind::Refused, "400: Invite code not found", 400, "Invite code not found"}};
    s.servers.create_channel_open = true;
    s.servers.new_channel_voice = true;
    s.servers.channel_categories = {api::Category{.category_id = "k1", .name = "Talk"}};
    s.servers.new_channel_category = "k1";
    f.apply(s);
    auto& w = f.w();
    EXPECT_EQ(w.home()->friends_tab(), 2);
    EXPECT_EQ(w.home()->friend_request_status(), "Request sent");
    EXPECT_TRUE(w.home()->friend_request_pending());
    EXPECT_EQ(w.home()->block_confirm_user(), "u7");
    EXPECT_EQ(w.home()->server_error(), "Could not join the server: Invite code not found");
    EXPECT_TRUE(w.home()->create_channel_open());
    EXPECT_TRUE(w.home()->create_channel_voice());
    EXPECT_EQ(w.home()->create_channel_category(), "k1");
    EXPECT_EQ(w.home()->create_channel_categories()->rowCount(), 1);

    // Every optional value that is reset must come back as an empty string, and not keep the text
    // of the snapshot before.
    s.friends.friends_notice.reset();
    s.friends.friend_request_sending = false;
    s.friends.block_confirm_user.reset();
    s.servers.server_line.reset();
    s.servers.create_channel_open = false;
    s.servers.new_channel_category.reset();
    f.apply(s);
    EXPECT_EQ(w.home()->friend_request_status(), "");
    EXPECT_FALSE(w.home()->friend_request_pending());
    EXPECT_EQ(w.home()->block_confirm_user(), "");
    EXPECT_EQ(w.home()->server_error(), "");
    EXPECT_FALSE(w.home()->create_channel_open());
    EXPECT_EQ(w.home()->create_channel_category(), "");
}

namespace {

// A server with an id and a name and no more: no icon and no invite code, so tests that need these
// add them. Tests select it by "s1", which has to stay the same as the id here.
api::Server guild() {
    api::Server server;
    server.server_id = "s1";
    server.name = "Guild";
    return server;
}

// Tells only that the property holds the address of a picture, which an empty property does not.
// Tests that care about the pixels take the image from the bridge's shelf.
bool shows_picture(const QString& url) { return url.startsWith(QStringLiteral("image://")); }

//! The value of the role named `role` in row `row` of a window's list model.
QVariant role_of(QAbstractItemModel* model, int row, const QByteArray& role) {
    // roleNames() maps numbers to names, so key() searches it backwards. The -1 matters for a name
    // the model does not have: without it key() would return 0, which is Qt::DisplayRole and a
    // real role.
    return model->data(model->index(row, 0), model->roleNames().key(role, -1));
}

//! An open direct conversation with "u2", who is a friend.
void open_direct_with_u2(q::AppState& s) {
    // The same user id ties the parts together: the friend, the selected peer and the keys under
    // which the cases fill the maps of s.peer. If one of them differs, the header finds nothing
    // about the link.
    api::Friend peer;
    peer.user_id = "u2";
    peer.display_name = "Zed";
    peer.presence = "online";
    s.friends.friends = {peer};
    s.conversations.conversations = {sync_conv("d1", "direct", false)};
    s.conversations.selected_conversation_id = "d1";
    s.conversations.selected_conversation_kind = "direct";
    s.conversations.selected_peer_user_id = "u2";
}

// The author is the peer of open_direct_with_u2, and the time is fixed, so messages made here fall
// on the same day.
api::Message text_message(std::string id, std::string body) {
    api::Message m;
    m.id = std::move(id);
    m.author_id = "u2";
    m.author_name = "Zed";
    m.body = std::move(body);
    m.kind = "text";
    m.sent_at = 1'700'000'000'000;
    return m;
}

// Ann, verified, signed in by the session file a former run left, on the conversation and misc
// routes: the loop starts signed in.
LoopHarness::Options ann_from_her_saved_session() {
    LoopHarness::Options o;
    // Puts the routes and the user into the loopback backend. The user is made with her token and
    // a verified e-mail, since an unverified one would end at the gate, screen 1, instead of home.
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        fx::add_misc_routes(b);
        b.with_data([](fx::BackendData& d) { d.world.add_user("u-ann", "ann", "tok-ann", {{"email_verified", true}}); });
    };
    // The token has to be the one the backend was given for Ann above, as it is all that the saved
    // file and the backend have in common.
    o.prepare = [](const auto& dir) { q::crypto::save_session_file(dir, "tok-ann"); };
    return o;
}

}  // namespace

// The window's parts that follow the state directly: one state change in, the property out.
TEST(WindowSync, PropertiesFollowTheirStateFields) {
    using SetUp = std::function<void(q::AppState&)>;
    using Check = std::function<void(ui::MainWindow&)>;
    // Each case names itself for the failure message, changes a signed-in state and checks the
    // window after a single apply. The checks may therefore count on the defaults for everything
    // the case does not set.
    const struct {
        const char* what;
        SetUp set;
        Check check;
    } cases[] = {
        {"the friends page", [](q::AppState& s) { s.navigation.section = q::SectionFriends; },
         [](ui::MainWindow& w) {
             EXPECT_EQ(w.home()->section(), 1);
             EXPECT_TRUE(w.home()->section_is_friends());
             EXPECT_EQ(w.home()->section_title(), "Friends");
         }},
        {"the invites page", [](q::AppState& s) { s.navigation.section = q::SectionInvites; },
         [](ui::MainWindow& w) {
             EXPECT_EQ(w.home()->section(), 2);
             EXPECT_TRUE(w.home()->section_is_invites());
         }},
        {"the admin page over a selected server",
         [](q::AppState& s) {
             // Two claims on the page: the selected server alone would give section 3, and the
             // chosen admin section gives 4. The explicit choice wins.
             s.servers.servers = {guild()};
             s.servers.selected_server_id = "s1";
             s.navigation.section = q::SectionAdmin;
         },
         [](ui::MainWindow& w) {
             EXPECT_EQ(w.home()->section(), 4);
             EXPECT_TRUE(w.home()->section_is_admin());
             EXPECT_EQ(w.home()->section_title(), "Admin");
         }},
        {"the join confirmation",
         [](q::AppState& s) {
             s.links.join_confirm_open = true;
             s.links.join_preview_name = "ßeta";
             s.links.join_preview_invites_paused = true;
         },
         [](ui::MainWindow& w) {
             EXPECT_TRUE(w.join_server_open());
             EXPECT_EQ(w.join_server_name(), "ßeta");
             // Upper case turns "ß" into two letters, so an initial can be longer than one
             // character.
             EXPECT_EQ(w.join_server_initial(), "SS");
             EXPECT_TRUE(w.join_server_invites_paused());
             EXPECT_EQ(w.join_server_icon(), "");
         }},
        {"the image viewer",
         [](q::AppState& s) {
             // The viewer finds its picture by the key set below, which has to be a key of this
             // cache. The cache holds the encoded bytes as they were downloaded, so they must be a
             // real image for the window to have something to show.
             s.images.image_cache["http://x/p.png"] = std::make_shared<const std::vector<std::uint8_t>>(png_bytes());
             s.conversations.image_viewer_key = "http://x/p.png";
         },
         [](ui::MainWindow& w) {
             EXPECT_TRUE(w.image_viewer_open());
             EXPECT_TRUE(shows_picture(w.image_viewer_image()));
         }},
        {"a profile of a member of the selected server",
         [](q::AppState& s) {
             // The role part of the card needs all of this at once: a selected server, which also
             // gives the title its name, and a member of it whose id is the one on the card.
             s.servers.servers = {guild()};
             s.servers.selected_server_id = "s1";
             api::Member m;
             m.user_id = "u2";
             m.is_owner = true;
             m.roles = {api::RoleChip{"r1", "Mods", "#FF0000"}, api::RoleChip{"r2", "Art", "#00FF00"}};
             s.servers.members = {m};
             api::UserProfile p;
             p.user_id = "u2";
             s.profile.profile_card = p;
             // The same flag that makes the friends panel wait also marks the card's request as
             // pending.
             s.friends.friend_request_sending = true;
         },
         [](ui::MainWindow& w) {
             EXPECT_TRUE(w.profile()->profile_has_server_role());
             EXPECT_EQ(w.profile()->profile_server_role_title(), "Role in Guild");
             EXPECT_TRUE(w.profile()->profile_member_is_owner());
             EXPECT_EQ(w.profile()->profile_member_roles()->rowCount(), 2);
             EXPECT_TRUE(w.profile()->profile_friend_request_pending());
         }},
        {"a profile of someone outside the server",
         [](q::AppState& s) {
             // No server is selected and there are no members, so there is no role to find for
             // this user.
             api::UserProfile p;
             p.user_id = "u3";
             s.profile.profile_card = p;
         },
         [](ui::MainWindow& w) { EXPECT_FALSE(w.profile()->profile_has_server_role()); }},
        {"the settings window's pages and profile editor",
         [](q::AppState& s) {
             s.settings_window.user_settings_tab = 3;
             s.settings_window.profile_color_input = "#2E9E6B";
             s.settings_window.profile_bio_input = "hello";
             s.settings_window.avatar_busy = true;
             // The second value marks the notice as an error. The bots case below passes false and
             // expects the same kind of line without the error mark.
             s.settings_window.settings_notice = q::Notice{"Display name is too long", true};
         },
         [](ui::MainWindow& w) {
             EXPECT_EQ(w.user_settings()->user_settings_tab(), 3);
             // The swatch is matched by its exact spelling. The case that follows writes its
             // colour in lower case and gets -1, the value for a colour that is no swatch.
             EXPECT_EQ(w.user_settings()->profile_edit_color_index(), 1);
             EXPECT_EQ(w.user_settings()->account_color(), QColor(0x2E, 0x9E, 0x6B));
             EXPECT_EQ(w.user_settings()->profile_edit_bio(), "hello");
             EXPECT_TRUE(w.user_settings()->account_avatar_busy());
             EXPECT_EQ(w.user_settings()->profile_save_status(), "Display name is too long");
             EXPECT_TRUE(w.user_settings()->profile_save_status_error());
         }},
        {"a swatch written in lower case is none of them",
         [](q::AppState& s) { s.settings_window.profile_color_input = "#3fb36b"; },
         [](ui::MainWindow& w) { EXPECT_EQ(w.user_settings()->profile_edit_color_index(), -1); }},
        {"the bots page and the about page",
         [](q::AppState& s) {
             s.bots.my_bots.resize(2);
             s.bots.my_bots[0].bot_id = "b1";
             s.bots.my_bots[1].bot_id = "b2";
             s.bots.new_bot_token = "tok-1";
             s.bots.bots_notice = q::Notice{"Bot created", false};
             s.bots.bot_name_input = "Helper";
             s.window.ping_status = "42 ms";
         },
         [](ui::MainWindow& w) {
             EXPECT_EQ(w.user_settings()->bots()->rowCount(), 2);
             EXPECT_EQ(w.user_settings()->bot_token(), "tok-1");
             EXPECT_EQ(w.user_settings()->bot_status(), "Bot created");
             EXPECT_FALSE(w.user_settings()->bot_status_error());
             EXPECT_EQ(w.user_settings()->bot_name(), "Helper");
             EXPECT_EQ(w.user_settings()->ping_status(), "42 ms");
         }},
        {"group creation",
         [](q::AppState& s) {
             s.conversations.group_create_open = true;
             s.conversations.group_error = q::GroupLine{q::GroupLine::Cause::Incomplete};
             s.conversations.group_name_input = "Crew";
         },
         [](ui::MainWindow& w) {
             EXPECT_TRUE(w.home()->group_create_open());
             EXPECT_EQ(w.home()->group_create_error(), "Enter a name and select at least one friend");
             EXPECT_EQ(w.home()->group_name(), "Crew");
         }},
        {"the staff console",
         [](q::AppState& s) {
             s.admin.admin_notice = q::AdminNotice{"User banned"};
             s.admin.admin_reports_error = q::ReportsFailure{false, q::client::Failure{q::client::Failure::Kind::Refused, "403: Staff only", 403, "Staff only"}};
             s.admin.admin_reports = {api::Report{}};
             s.admin.admin_report_filter = "dismissed";
             // The user list is empty here, yet the total is 12: statistics take precedence over
             // counting the list.
             s.admin.admin_stats = api::AdminStats{.total_users = 12};
             s.admin.admin_custom_days = "14";
         },
         [](ui::MainWindow& w) {
             EXPECT_EQ(w.admin()->admin_action_status(), "User banned");
             EXPECT_EQ(w.admin()->admin_reports_error(), "Could not load the reports: Staff only");
             EXPECT_EQ(w.admin()->reports()->rowCount(), 1);
             EXPECT_EQ(w.admin()->admin_report_status(), "dismissed");
             EXPECT_EQ(w.admin()->admin_total_users(), 12);
             EXPECT_EQ(w.admin()->admin_custom_days_text(), "14");
         }},
        {"the conversation header and the pinned panel",
         [](q::AppState& s) {
             s.conversations.clearing_chat = true;
             s.conversations.clear_chat_confirm = true;
             s.conversations.conversation_overlay_open = true;
             s.conversations.conversation_store = false;
         },
         [](ui::MainWindow& w) {
             EXPECT_TRUE(w.conversation()->chat_clearing());
             EXPECT_TRUE(w.conversation()->chat_wipe_prompt());
             EXPECT_TRUE(w.conversation()->pinned_open());
             EXPECT_FALSE(w.conversation()->chat_store_on());
         }},
        {"the composer's reply, picture and text",
         [](q::AppState& s) {
             s.conversations.reply_target = q::ReplyTarget{"m1", "Ann", "see you"};
             s.conversations.composer_attachment = q::ComposerAttachment{png_bytes(), "image/png"};
             s.conversations.composer_text = "draft";
         },
         [](ui::MainWindow& w) {
             EXPECT_TRUE(w.conversation()->composer_replying());
             // Built from the target's author and text; the message id "m1" does not show in the
             // line.
             EXPECT_EQ(w.conversation()->composer_reply_line(), "↩  Replying to Ann: see you");
             EXPECT_TRUE(w.conversation()->composer_image_pending());
             EXPECT_TRUE(shows_picture(w.conversation()->composer_image()));
             EXPECT_EQ(w.conversation()->composer_text(), "draft");
         }},
        {"the message search",
         [](q::AppState& s) {
             s.search.message_search_open = true;
             s.search.message_search_query = "lunch";
             s.search.message_search_results = {{"d1", "#general · ann: lunch?", "m1"}, {"d2", "#food · bo: lunch!", "m2"}};
         },
         [](ui::MainWindow& w) {
             EXPECT_TRUE(w.search()->message_search_open());
             EXPECT_EQ(w.search()->message_search_query(), "lunch");
             // An ASSERT in a lambda leaves only the lambda: the row below is then not read, and
             // the table goes on with its next case.
             ASSERT_EQ(w.search()->message_search_results()->rowCount(), 2);
             EXPECT_EQ(role_of(w.search()->message_search_results(), 1, "text").toString(), "#food · bo: lunch!");
         }},
        {"a downloaded update waits for the restart",
         [](q::AppState& s) {
             s.window.update_line = q::UpdateLine{q::UpdateLine::Cause::Downloaded, "0.2.0"};
             s.window.pending_update = q::PendingUpdate{.path = "next.bin", .word = 1};
         },
         [](ui::MainWindow& w) {
             EXPECT_EQ(w.user_settings()->update_status(),
                       "Update to v0.2.0 downloaded \u2014 installs next time Quorvane restarts.");
             EXPECT_TRUE(w.user_settings()->update_ready());
         }},
        {"the invite's QR code",
         [](q::AppState& s) {
             api::Server server = guild();
             server.invite_code = "k3yc0de";
             s.servers.servers = {server};
             s.servers.selected_server_id = "s1";
             s.servers.invite_qr_shown = true;
         },
         [](ui::MainWindow& w) {
             EXPECT_TRUE(w.server_settings()->server_invite_qr_shown());
             EXPECT_TRUE(shows_picture(w.server_settings()->server_invite_qr()));
         }},
        {"the QR code of a server without an invite code",
         [](q::AppState& s) {
             // The page still counts as showing the code, because the flag is set, but without an
             // invite code there is no link to draw and the picture stays empty.
             s.servers.servers = {guild()};
             s.servers.selected_server_id = "s1";
             s.servers.invite_qr_shown = true;
         },
         [](ui::MainWindow& w) {
             EXPECT_TRUE(w.server_settings()->server_invite_qr_shown());
             EXPECT_EQ(w.server_settings()->server_invite_qr(), "");
         }},
        {"a direct link without padding",
         [](q::AppState& s) {
             open_direct_with_u2(s);
             // Takes "padded" out of the security line. The relay case below leaves this setting
             // alone and has the word, so padding is on by default.
             s.settings.e2ee_pad_messages = false;
             auto& p = s.peer;
             p.peer_link_up["u2"] = true;
             p.peer_link_said["u2"] = q::LinkSaid{q::LinkSaid::Kind::Ready};
             p.peer_transport["u2"] = "direct";
             p.peer_key_id["u2"] = "fedcba9876543210";
         },
         [](ui::MainWindow& w) {
             EXPECT_EQ(w.conversation()->chat_security_line(), "End-to-end encrypted · direct link · key fedcba9876543210");
         }},
        {"a direct conversation whose live link is up",
         [](q::AppState& s) {
             open_direct_with_u2(s);
             auto& p = s.peer;
             p.peer_link_up["u2"] = true;
             p.peer_link_said["u2"] = q::LinkSaid{q::LinkSaid::Kind::Ready};
             p.peer_transport["u2"] = "relay";
             p.peer_key_id["u2"] = "0123456789abcdef";
             p.peer_emoji_fingerprint["u2"] = "🐙🌵🎲🚲🍋";
             p.peer_key_state["u2"] = q::crypto::PeerStatus{q::crypto::PeerTrust::Verified, ""};
             // Messages of the live link are kept apart from the conversation's own, under the
             // peer's id, and still appear in the same list.
             p.live_messages["u2"] = {text_message("live-1", "over the link")};
         },
         [](ui::MainWindow& w) {
             EXPECT_TRUE(w.conversation()->chat_link_ready());
             // The line is put together from the state: the padding setting, the transport
             // ("relay" reads "via relay", "direct" reads "direct link") and the key id as it is
             // stored.
             EXPECT_EQ(w.conversation()->chat_security_line(),
                       "End-to-end encrypted · padded · via relay · key 0123456789abcdef");
             EXPECT_EQ(w.conversation()->chat_safety_number(), "🐙🌵🎲🚲🍋");
             EXPECT_EQ(w.conversation()->chat_key_state(), "verified");
             EXPECT_TRUE(w.conversation()->composer_enabled());
             EXPECT_EQ(w.conversation()->composer_link_status(), "");
             EXPECT_EQ(role_of(w.home()->friends(), 0, "key_state").toString(), "verified");
             // The body is looked for in the last row, since the list may hold a day separator
             // besides the message.
             const int rows = w.conversation()->messages()->rowCount();
             ASSERT_GE(rows, 1);
             EXPECT_EQ(role_of(w.conversation()->messages(), rows - 1, "body").toString(), "over the link");
         }},
        {"a direct conversation whose live link is still coming up",
         [](q::AppState& s) {
             open_direct_with_u2(s);
             s.peer.peer_link_up["u2"] = false;
             s.peer.peer_link_said["u2"] = q::LinkSaid{q::LinkSaid::Kind::Step, {q::peer::LinkStep::Waiting}};
             s.peer.peer_key_state["u2"] = q::crypto::PeerStatus{q::crypto::PeerTrust::Changed, "feedfacefeedface"};
         },
         [](ui::MainWindow& w) {
             EXPECT_FALSE(w.conversation()->chat_link_ready());
             EXPECT_EQ(w.conversation()->chat_security_line(), "Waiting for the other side to connect…");
             // While the link comes up, the step it reports is shown twice, in the header and at
             // the composer. The placeholder has words of its own, and the composer stays
             // disabled.
             EXPECT_EQ(w.conversation()->composer_link_status(), "Waiting for the other side to connect…");
             EXPECT_EQ(w.conversation()->composer_placeholder(), "Waiting for secure channel…");
             EXPECT_FALSE(w.conversation()->composer_enabled());
             EXPECT_EQ(w.conversation()->chat_key_state(), "changed");
             EXPECT_EQ(w.conversation()->chat_safety_number(), "");
         }},
        {"an undecided key shows no trust",
         [](q::AppState& s) {
             open_direct_with_u2(s);
             // A default status stands for a key not yet judged. It has to read as empty both in
             // the header and in the friends list, so that neither claims a trust nobody has
             // given. As the link has said nothing either, the header falls back to "Connecting
             // secure channel…".
             s.peer.peer_key_state["u2"] = q::crypto::PeerStatus{};
         },
         [](ui::MainWindow& w) {
             EXPECT_EQ(w.conversation()->chat_key_state(), "");
             EXPECT_EQ(w.conversation()->chat_security_line(), "Connecting secure channel…");
             EXPECT_EQ(role_of(w.home()->friends(), 0, "key_state").toString(), "");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window and a new state for each case: a property left over from the case before
        // could make a check pass that its own state does not earn.
        Fixture f;
        auto s = owner_signed_in();
        c.set(s);
        f.apply(s);
        c.check(f.w());
    }
}

// Images reach the window from the state's downloads, and an unchanged set of downloads is the
// same store again, so the message rows keep their quick path.
TEST(WindowSync, DownloadedImagesAreSharedNotCopied) {
    auto s = owner_signed_in();
    s.images.image_cache["http://x/a.png"] = std::make_shared<const std::vector<std::uint8_t>>(png_bytes());
    // With no earlier store to compare against, one is built from the state's downloads.
    const auto first = ui::share_image_store(s, nullptr);
    // This compares pointers, not bytes: the store refers to the very buffer the state holds.
    EXPECT_EQ(first->at("http://x/a.png"), s.images.image_cache.at("http://x/a.png"));
    EXPECT_EQ(ui::share_image_store(s, first), first);
    // The bytes are the same as before but the buffer is a new one. Identity decides, not content,
    // so this counts as a change and gives a new store.
    s.images.image_cache["http://x/a.png"] = std::make_shared<const std::vector<std::uint8_t>>(png_bytes());
    EXPECT_NE(ui::share_image_store(s, first), first);  // a download again under the same address

    Fixture f;
    api::Server server = guild();
    // The icon's address is also the key of the download above, and that is how the window gets
    // from the server to its picture.
    server.icon_url = "http://x/a.png";
    s.servers.servers = {server};
    s.servers.selected_server_id = "s1";
    f.apply(s);
    EXPECT_TRUE(shows_picture(f.w().server_settings()->server_settings_icon()));
}

// A section button goes through the real loop and comes back as the page shown.
TEST(WindowSync, SectionButtonsShowTheirPageThroughTheLoop) {
    // The application object has to exist before any window is built.
    gui_app();
    // Declared before the bridge, which sends into this loop, so that the bridge is destroyed
    // first.
    LoopHarness h(ann_from_her_saved_session());
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); }));
    ui::UiBridge bridge(h.sender());
    auto& w = bridge.window();
    // Every step leads to a section other than the one before it, so no wait can be met by an old
    // value. "direct" comes last, from the admin page, for that reason.
    const struct {
        const char* what;
        std::function<void()> click;
        int section;
        std::function<bool()> shown;
    } steps[] = {
        {"friends", [&] { w.home()->show_friends_section(); }, 1, [&] { return w.home()->section_is_friends(); }},
        {"invites", [&] { w.home()->show_invites_section(); }, 2, [&] { return w.home()->section_is_invites(); }},
        {"admin", [&] { w.home()->show_admin_section(); }, 4, [&] { return w.home()->section_is_admin(); }},
        {"direct", [&] { w.admin()->admin_show_direct_section(); }, 0, [&] { return w.home()->section_title() == "Direct"; }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.click();
        // The click only sends a message, and the loop handles it in its own time. An ASSERT,
        // because the steps build on each other and the next one would start from the wrong page.
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return s.navigation.section == step.section; }));
        // The window does not follow the loop by itself in this test. The snapshot is built while
        // the state is being read, and is then applied here on its own.
        bridge.apply(h.read([](const q::AppState& s) { return ui::build_ui_snapshot(s); }));
        EXPECT_EQ(w.home()->section(), step.section);
        EXPECT_TRUE(step.shown());
    }
}

// One full-window screen at a time: the sign-in and the gate come before anything else, then the
// profile page, the user settings, the server settings, and home when none of them is up.
TEST(WindowSync, TheScreenShownFollowsTheState) {
    using SetUp = std::function<void(q::AppState&)>;
    // An empty profile is enough: that a card is present opens the page, whatever it contains.
    const auto profile_card = [](q::AppState& s) { s.profile.profile_card = api::UserProfile{}; };
    const auto settings_open = [](q::AppState& s) { s.settings_window.user_settings_open = true; };
    // All three lines are needed for screen 5. The last case of the table sets the open flag
    // without a selected server and stays on home, screen 2.
    const auto server_settings_open = [](q::AppState& s) {
        s.servers.servers = {guild()};
        s.servers.selected_server_id = "s1";
        s.servers.server_settings_open = true;
    };
    const struct {
        const char* what;
        SetUp set;
        int screen;
    } cases[] = {
        {"signed out with the settings open",
         [&](q::AppState& s) {
             // Drops the session that the loop below put into the state. The settings are opened
             // afterwards, as assigning a new state would close them again.
             s = q::AppState{};
             settings_open(s);
         },
         0},
        {"an unverified e-mail with a profile and the settings open",
         [&](q::AppState& s) {
             s.connection.session->email_verified = false;
             profile_card(s);
             settings_open(s);
         },
         1},
        {"nothing open", [](q::AppState&) {}, 2},
        {"a loaded profile", profile_card, 3},
        {"a profile's error over the open settings",
         [&](q::AppState& s) {
             // There is no card in this case. An error alone holds the profile page, and it comes
             // before the open settings.
             s.profile.profile_error = q::client::Failure{q::client::Failure::Kind::Local, "User not found"};
             settings_open(s);
         },
         3},
        {"the user settings over the server settings",
         [&](q::AppState& s) {
             // Both windows are open at once, and the user settings, screen 4, come before the
             // server settings, screen 5.
             server_settings_open(s);
             settings_open(s);
         },
         4},
        {"the server settings", server_settings_open, 5},
        {"the server settings without a selected server",
         [](q::AppState& s) { s.servers.server_settings_open = true; }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        auto s = owner_signed_in();
        c.set(s);
        f.apply(s);
        EXPECT_EQ(f.w().app_screen(), c.screen);
    }
}

// The profile page and the user settings are reached and left with the window's own buttons,
// through the real loop and the loopback backend.
TEST(WindowSync, TheProfileAndTheSettingsOpenAndCloseThroughTheLoop) {
    gui_app();
    LoopHarness h(ann_from_her_saved_session());
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); }));
    ui::UiBridge bridge(h.sender());
    auto& w = bridge.window();
    // Each opening is followed by its closing, so the window is back on screen 2 before the next
    // step. Leaving the profile is done only when both the card and the error are gone, because
    // either of them would keep screen 3 up.
    const struct {
        const char* what;
        std::function<void()> click;
        std::function<bool(const q::AppState&)> done;
        int screen;
    } steps[] = {
        {"open the settings", [&] { w.home()->open_user_settings(); },
         [](const q::AppState& s) { return s.settings_window.user_settings_open; }, 4},
        {"close the settings", [&] { w.user_settings()->close_user_settings(); },
         [](const q::AppState& s) { return !s.settings_window.user_settings_open; }, 2},
        {"open the own profile", [&] { w.open_profile(QStringLiteral("u-ann")); },
         [](const q::AppState& s) { return s.profile.profile_card.has_value(); }, 3},
        {"back from the profile", [&] { w.profile()->close_profile(); },
         [](const q::AppState& s) { return !s.profile.profile_card && !s.profile.profile_error; }, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.click();
        // Opening the profile takes a request to the loopback backend, so the wait is for the
        // loaded card and not just for the click to be handled.
        ASSERT_TRUE(h.wait_for(step.done));
        bridge.apply(h.read([](const q::AppState& s) { return ui::build_ui_snapshot(s); }));
        EXPECT_EQ(w.app_screen(), step.screen);
    }
    // The page is closed by now and the name is still there: closing hides the card and does not
    // empty it.
    EXPECT_EQ(w.profile()->profile_username(), "ann");
}

// The QR picture keeps its address while the code stays, so the page does not load it again on
// every snapshot; a new code is a new picture, and hiding it empties the property.
TEST(WindowSync, TheInviteQrKeepsItsPictureWhileTheCodeStays) {
    Fixture f;
    auto s = owner_signed_in();
    api::Server server = guild();
    server.invite_code = "first";
    s.servers.servers = {server};
    s.servers.selected_server_id = "s1";
    s.servers.invite_qr_shown = true;
    f.apply(s);
    const QString first = f.w().server_settings()->server_invite_qr();
    ASSERT_TRUE(shows_picture(first));
    // Changes something else of the same server area, so this is a snapshot with a difference in
    // it, but none that concerns the code.
    s.servers.server_line = q::ServerLine{q::ServerCause::InviteCodeFailed, q::client::Failure{q::client::Failure::Kind::Refused, "400: Slow down", 400, "Slow down"}};
    f.apply(s);
    EXPECT_EQ(f.w().server_settings()->server_invite_qr(), first);
    // Edited in the list in place, with the same server still selected, so the new address can
    // only come from the new code.
    s.servers.servers[0].invite_code = "second";
    f.apply(s);
    EXPECT_TRUE(shows_picture(f.w().server_settings()->server_invite_qr()));
    EXPECT_NE(f.w().server_settings()->server_invite_qr(), first);
    // The server still has its code. Hiding alone has to empty the property.
    s.servers.invite_qr_shown = false;
    f.apply(s);
    EXPECT_FALSE(f.w().server_settings()->server_invite_qr_shown());
    EXPECT_EQ(f.w().server_settings()->server_invite_qr(), "");
}

// The QR code holds the very link "Copy link" copies, read back by the scanner's decoder.
TEST(WindowSync, TheInviteQrHoldsTheCopiedLink) {
    Fixture f;
    auto s = owner_signed_in();
    api::Server server = guild();
    // Capitals and a hyphen in the code show that it goes into the link unaltered.
    server.invite_code = "Cove-Code7";
    s.servers.servers = {server};
    s.servers.selected_server_id = "s1";
    s.servers.invite_qr_shown = true;
    f.apply(s);
    const QString url = f.w().server_settings()->server_invite_qr();
    // The address is made of the scheme, the provider's id and a key. What follows this prefix is
    // the key under which the shelf keeps the picture.
    const QString prefix = QStringLiteral("image://") + QString::fromLatin1(ui::image_provider_id) + "/";
    ASSERT_TRUE(url.startsWith(prefix)) << url.toStdString();
    const QImage picture = f.bridge.shelf()->take(url.mid(prefix.size()));
    ASSERT_FALSE(picture.isNull());
    // Decoding needs the image at a size and contrast a scanner can read, so this checks the
    // drawing as well as the text.
    EXPECT_EQ(q::media::read_qr_code(picture), std::optional<std::string>("ozmira://join/Cove-Code7"));
}

// The volume sliders reach the state through the loop and come back as the window's volume. The
// call, voice, screen-share and scan controls reach the loop too, and change nothing yet: no call
// or voice request goes out and the call card, voice line and picker stay as they were.
TEST(WindowSync, VolumesGoThroughTheLoopAndTheCallControlsWithoutACallChangeNothing) {
    gui_app();
    LoopHarness h(ann_from_her_saved_session());
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); }));
    ui::UiBridge bridge(h.sender());
    auto& w = bridge.window();
    // Makes the condition for a wait. It captures by value because the returned function outlives
    // the arguments, and it searches a copy of the gains, so the iterator belongs to a map that
    // nobody else changes. The exact float comparison is fine for 5, 0.25 and 2, which have exact
    // binary values.
    const auto gain_is = [](std::string user, float want) {
        return [=](const q::AppState& s) {
            const auto gains = s.settings.voice_gains->copy();
            const auto it = gains.find(user);
            return it != gains.end() && it->second == want;
        };
    };
    const auto show = [&] { bridge.apply(h.read([](const q::AppState& s) { return ui::build_ui_snapshot(s); })); };
    // 7.5 is cut to 5, the loop's upper limit, and 0.25 is kept. The second step has another
    // result than the first, so its wait cannot be met by the value already stored.
    for (const auto& [given, kept] : {std::pair{7.5, 5.0f}, std::pair{0.25, 0.25f}}) {
        w.call()->set_peer_volume(QStringLiteral("*"), given);
        ASSERT_TRUE(h.wait_for(gain_is("*", kept)));
        show();
        // The slider must show the value that was kept, not the 7.5 that was asked for.
        EXPECT_EQ(w.call()->all_users_volume(), static_cast<double>(kept));
    }

    // No conversation is open, so there is no room to join either; a leave always answers
    // (voice_room_test.cpp).
    const std::function<void()> controls[] = {
        [&] { w.call()->join_voice(); },
        [&] { w.call()->start_call(); },
        [&] { w.call()->accept_incoming_call(); },
        [&] { w.call()->decline_call(); },
        [&] { w.call()->end_call(); },
        [&] { w.call()->toggle_mic_mute(); },
        [&] { w.call()->call_bar_toggle_mute(); },
        [&] { w.call()->mute_all(); },
        [&] { w.call()->toggle_output_mute(); },
        // The share's controls without a call: a pick has no session to ask.
        [&] { w.call()->pick_share_source(QStringLiteral("monitor:0")); },
        [&] { w.call()->stop_sharing(); },
        [&] { w.home()->open_scan_invite(); },
        [&] { w.home()->close_scan_invite(); },
    };
    for (const auto& press : controls) press();
    // Messages are taken in order: once this volume is in, every control above was reduced.
    w.call()->set_peer_volume(QStringLiteral("u-bob"), 2.0);
    // "u-bob" had no volume until now, so this can become true only through the message sent last.
    ASSERT_TRUE(h.wait_for(gain_is("u-bob", 2.0f)));
    // Read in one go, so that all the parts are judged on the same state.
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return !q::status::call_line_text(s) && !s.calls.my_call && !q::status::chat_text(s) && !s.voice.voice_channel_id &&
               !q::testing::shown_toast(s);
    }));
    // The list also holds what signing in asked of the backend, so it cannot be expected to be
    // empty. Only the paths of calls and voice are ruled out.
    for (const auto& r : h.backend().requests()) {
        EXPECT_EQ(r.target.find("/calls"), std::string::npos) << r.target;
        EXPECT_EQ(r.target.find("/voice"), std::string::npos) << r.target;
    }
    show();
    EXPECT_FALSE(w.call()->call_present());
    EXPECT_FALSE(w.call()->call_screen_sharing());
    EXPECT_FALSE(w.call()->call_share_picker_open());
    EXPECT_FALSE(w.call()->live_stream_enlarged());
    EXPECT_FALSE(w.home()->scan_invite_open());
    EXPECT_EQ(w.conversation()->voice_status(), QString());
}

namespace {

// Ann is in a call with Bob, who shares his screen.
q::AppState in_call_with_bob() {
    q::AppState s = owner_signed_in();
    // In order: the call's id, whether this side is the caller, the status, the peer's name and
    // the offer. The peer's name is what the stream's title is made from.
    s.calls.my_call = api::MyCall{"call-1", false, "active", "Bob", "offer"};
    return s;
}

// A picture of a single shade of red, three bytes for each pixel. For 4 by 2 that is 24 bytes,
// with the red value at 0, 3 and so on up to 21 and zeros between.
std::shared_ptr<const api::ShareImage> solid(std::uint32_t width, std::uint32_t height, std::uint8_t r) {
    auto image = std::make_shared<api::ShareImage>();
    image->width = width;
    image->height = height;
    // The width is widened first, so the product is worked out in size_t and not in 32 bits.
    image->rgb.assign(std::size_t{width} * height * 3, 0);
    for (std::size_t i = 0; i < image->rgb.size(); i += 3) image->rgb[i] = r;
    return image;
}

}  // namespace

// A call that ends, however it stood, leaves no flag of it: the card's ringing pulse runs on the
// frame clock while the flag holds.
TEST(WindowSync, ACallThatEndsLeavesNoneOfItsFlags) {
    // A call ringing for the called side, one ringing for the caller, and one that is running:
    // between them they raise different flags before the call ends.
    const struct {
        const char* status;
        bool is_caller;
    } cases[] = {{"ringing", false}, {"ringing", true}, {"active", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.is_caller ? ", calling" : ", called"));
        Fixture f;
        auto& w = *f.w().call();
        q::AppState s = owner_signed_in();
        s.calls.my_call = api::MyCall{"call-1", c.is_caller, c.status, "Bob", "offer"};
        f.apply(s);
        ASSERT_TRUE(w.call_present());
        // Makes sure that a flag was up. Otherwise the checks after the call has ended would hold
        // for a window that never showed one.
        ASSERT_TRUE(w.call_ringing() || w.call_connected());
        // The same window gets a state without a call. The flags have to be written as false for
        // it, unlike the share's values, which TheShareControlsFollowTheState shows staying
        // behind.
        f.apply(owner_signed_in());
        EXPECT_FALSE(w.call_present());
        EXPECT_FALSE(w.call_ringing());
        EXPECT_FALSE(w.call_incoming());
        EXPECT_FALSE(w.call_connected());
    }
}

// The rate is rounded to one decimal, so 29.97 reads 30.0 and 7.96 reads 8.0. The bit rate is
// rounded to a whole number, 899.5 to 900. The frame size is given in units of 1024 bytes: 10240
// is 10, and 1535, just under one and a half, is 1. The sound is named only when its flag is set.
TEST(WindowSync, TheShareStatisticsLine) {
    const struct {
        api::CallStats stats;
        const char* line;
    } cases[] = {
        {{true, 29.97f, 2500.4f, 10240}, "30.0 fps · 2500 kbps · 10 KB/frame · sys audio"},
        {{false, 29.97f, 2500.4f, 10240}, "30.0 fps · 2500 kbps · 10 KB/frame"},
        {{false, 0.0f, 0.0f, 0}, "0.0 fps · 0 kbps · 0 KB/frame"},
        {{false, 7.96f, 899.5f, 1535}, "8.0 fps · 900 kbps · 1 KB/frame"},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::share_stats_line(c.stats).toStdString(), c.line);
}

TEST(WindowSync, TheLiveStreamFollowsTheShareFeedBetweenSnapshots) {
    Fixture f;
    auto& w = f.w();
    q::AppState s = in_call_with_bob();
    // A copy of the pointer, not of the feed. The snapshot brings the same feed to the window, so
    // what is put in here later reaches the window without another apply.
    const auto feed = s.calls.share_feed;
    f.apply(s);
    EXPECT_TRUE(w.call()->call_present());
    // A call without a frame has a title ready but shows no stream, and so no statistics either.
    EXPECT_FALSE(w.call()->live_stream_visible());
    EXPECT_EQ(w.call()->live_stream_title(), "Bob's screen");
    EXPECT_EQ(w.call()->call_stats_text(), "");

    // A frame comes between snapshots: the window's timer shows it, with the statistics.
    feed->put_frame(solid(4, 2, 200));
    feed->put_stats({false, 8.0f, 640.0f, 2048});
    // The wait runs the event loop. Without it the window's timer would not fire, and the frame
    // would stay in the feed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.call()->live_stream_visible(); }, 2000));
    const QString first = w.call()->live_stream_frame();
    EXPECT_TRUE(first.startsWith("image://quorvane/"));
    const QImage shown = f.bridge.shelf()->take(first.mid(QStringLiteral("image://quorvane/").size()));
    ASSERT_EQ(shown.size(), QSize(4, 2));
    // The last pixel of the second row, whose red byte is at offset (1 * 4 + 3) * 3 = 21 of the
    // feed's data. It is right only if the whole picture was taken over with its rows in place.
    EXPECT_EQ(qRed(shown.pixel(3, 1)), 200);
    EXPECT_EQ(w.call()->call_stats_text(), "8.0 fps · 640 kbps · 2 KB/frame");

    // Every new frame is a new address, so the picture reloads.
    feed->put_frame(solid(4, 2, 10));
    // The address seen first is kept for comparison, since the visible flag is true before and
    // after and would say nothing about a new frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.call()->live_stream_frame() != first; }, 2000));
    // The tile says what the peer shares.
    EXPECT_EQ(w.call()->live_stream_title(), "Bob's screen");
    // The second argument says that the frame shows a window and not a whole screen. The picture
    // is the same as before, so only the title can tell.
    feed->put_frame(solid(4, 2, 10), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.call()->live_stream_title() == "Bob's window"; }, 2000));

    // A frame that holds fewer pixels than it claims is not shown, nor is the stream that ended.
    feed->put_frame(solid(4, 2, 10));
    auto short_frame = std::make_shared<api::ShareImage>(*solid(4, 2, 10));
    // One byte short, 23 of the 24 that 4 by 2 pixels need. Reading such a frame by its stated
    // size would run past the end of its data. The frame had to be copied first, because solid()
    // hands out a const image.
    short_frame->rgb.pop_back();
    feed->put_frame(short_frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.call()->live_stream_visible(); }, 2000));
    // A whole frame brings the stream back, so that clearing it below is a change that can be
    // seen.
    feed->put_frame(solid(4, 2, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.call()->live_stream_visible(); }, 2000));
    feed->clear_frame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.call()->live_stream_visible(); }, 2000));
    // Nobody shares: no statistics line, whatever the feed still holds.
    EXPECT_EQ(w.call()->call_stats_text(), "");
    // One's own sharing also calls for the statistics line. No new figures were put in, so it
    // shows the ones the feed has held since the start.
    s.calls.share.screen_sharing = true;
    f.apply(s);
    EXPECT_EQ(w.call()->call_stats_text(), "8.0 fps · 640 kbps · 2 KB/frame");

    // The call ends: nothing of the stream stays, even with a frame left in the old feed.
    feed->put_frame(solid(4, 2, 10));
    // The new state has no call and a feed of its own. The checks follow without running the event
    // loop, so it is the snapshot itself that must hide the stream.
    f.apply(owner_signed_in());
    EXPECT_FALSE(w.call()->call_present());
    EXPECT_FALSE(w.call()->live_stream_visible());
    EXPECT_EQ(w.call()->call_stats_text(), "");
}

TEST(WindowSync, TheShareControlsFollowTheState) {
    Fixture f;
    auto& w = f.w();
    q::AppState s = in_call_with_bob();
    f.apply(s);
    // At first: the picker closed, nothing shared, the system sound off.
    EXPECT_FALSE(w.call()->call_share_picker_open());
    EXPECT_FALSE(w.call()->call_screen_sharing());
    EXPECT_FALSE(w.call()->call_share_system_audio());
    EXPECT_FALSE(w.call()->live_stream_enlarged());
    EXPECT_FALSE(w.call()->live_stream_muted());

    // A reference into the state, so the changes made through it are in the snapshot applied
    // below.
    auto& share = s.calls.share;
    share.share_picker_open = true;
    share.screen_sharing = true;
    share.share_system_audio = true;
    share.live_stream_enlarged = true;
    share.stream_audio_muted = true;
    // Each source has its kind, the id by which it is picked and the title shown for it. The
    // second has an id and a title that differ.
    share.share_sources = {{api::ShareSource::Kind::Monitor, "HDMI-1", "HDMI-1"},
                           {api::ShareSource::Kind::Window, "0x3a00007", "Editor"}};
    f.apply(s);
    EXPECT_TRUE(w.call()->call_share_picker_open());
    EXPECT_TRUE(w.call()->call_screen_sharing());
    EXPECT_TRUE(w.call()->call_share_system_audio());
    EXPECT_TRUE(w.call()->live_stream_enlarged());
    EXPECT_TRUE(w.call()->live_stream_muted());
    ASSERT_EQ(w.call()->share_sources()->rowCount(), 2);

    // Without a call the call's values stay as they were, hidden in the closed band.
    f.apply(owner_signed_in());
    // Of the call's properties this is the one to ask first. The picker flag and the two sources
    // that remain say nothing once no call is present.
    EXPECT_FALSE(w.call()->call_present());
    EXPECT_TRUE(w.call()->call_share_picker_open());
    EXPECT_EQ(w.call()->share_sources()->rowCount(), 2);
}
