// Snapshots cost what changed: the large lists are parts that the next snapshot shares while the
// state's lists are the same, the window rebuilds only the models of a new part, and a snapshot
// that queues up behind another merges into it only when the two differ in their lists alone.
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/rules/presence.hpp"
#include "state/update/reduce.hpp"
#include "ui/bridge/publisher.hpp"
#include "ui/bridge/snapshot_mailbox.hpp"
#include "ui/bridge/ui_bridge.hpp"
#include "bridge_sender.hpp"
#include "gui_app.hpp"
#include "png_bytes.hpp"

namespace ui = quorvane::ui;
namespace q = quorvane;
namespace msg = quorvane::msg;
namespace api = quorvane::api;
using quorvane::testing::bridge_sender;
using quorvane::testing::png_bytes;

namespace {

//! The moment the steps here start at; a test moves the state's time on from it (`Road::pass`).
constexpr std::int64_t start_ms = 1'767'000'000'000;

api::Member snapshot_member(int i, std::int64_t last_seen) {
    api::Member m;
    m.user_id = "u" + std::to_string(i);
    m.display_name = "Member " + std::to_string(i);
    m.last_seen_at = last_seen;
    m.is_bot = i == 0;
    return m;
}

api::Channel channel(int i, std::string type = "text") {
    api::Channel c;
    c.conversation_id = "ch" + std::to_string(i);
    c.name = "channel-" + std::to_string(i);
    c.channel_type = std::move(type);
    c.position = i;
    return c;
}

api::Role snapshot_role(std::string id, std::string name, std::int64_t position) {
    api::Role r;
    r.role_id = std::move(id);
    r.name = std::move(name);
    r.position = position;
    return r;
}

//! Mia in the server "s1" with a channel open: 40 members, six channels, two roles.
q::AppState in_a_server() {
    q::AppState s;
    s.now.wall_ms = start_ms;
    api::AuthSession me;
    me.user_id = "me";
    me.display_name = "Mia";
    me.email_verified = true;
    s.connection.session = me;
    api::Server server;
    server.server_id = "s1";
    server.name = "Guild";
    s.servers.servers = {server};
    s.servers.selected_server_id = "s1";
    s.servers.server_settings_open = true;  // its members page has rows only while it is open
    for (int i = 0; i < 6; ++i) s.servers.channels.push_back(channel(i, i == 5 ? "voice" : "text"));
    std::vector<api::Member> members;
    for (int i = 0; i < 40; ++i) members.push_back(snapshot_member(i, i % 2 == 0 ? start_ms : 1));
    members[2].avatar_image_url = "http://x/m2.png";
    s.servers.members = std::move(members);
    s.servers.roles = {snapshot_role("everyone", "@everyone", 0), snapshot_role("r1", "Regular", 1)};
    for (const char* id : {"f1", "f2"}) {
        api::Friend f;
        f.user_id = id;
        f.display_name = std::string("Friend ") + id;
        s.friends.friends.push_back(f);
    }
    api::AdminUser user;
    user.user_id = "a1";
    user.username = "ann";
    s.admin.admin_users = {user};
    api::Conversation direct;
    direct.conversation_id = "d1";
    direct.kind = "direct";
    direct.title = "Friend f1";
    s.conversations.conversations = {direct};
    s.conversations.selected_conversation_id = "ch0";
    s.conversations.selected_conversation_kind = "channel";
    return s;
}

//! Counts every notification of a model: rows, data, layout and resets.
struct ModelWatch {
    int count = 0;
    explicit ModelWatch(QAbstractItemModel* m) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
            QObject::connect(m, signal, [this] { ++count; });
        }
        QObject::connect(m, &QAbstractItemModel::rowsMoved, [this] { ++count; });
        QObject::connect(m, &QAbstractItemModel::dataChanged, [this] { ++count; });
        QObject::connect(m, &QAbstractItemModel::modelReset, [this] { ++count; });
        QObject::connect(m, &QAbstractItemModel::layoutChanged, [this] { ++count; });
    }
};

//! The state, a publisher and the window, with the reducer between them as the loop has it.
struct Road {
    ui::UiBridge bridge{bridge_sender()};
    std::vector<ui::UiSnapshot> sent;
    ui::SnapshotPublisher publisher{[this](ui::UiSnapshot s) {
        sent.push_back(s);
        bridge.apply(s);
    }};
    q::AppState state = in_a_server();
    ui::MainWindow& w() { return bridge.window(); }

    Road() { publisher.publish(state); }
    void step(q::StateMsg m) {
        publisher.step_begin(m);
        (void)q::update::reduce(state, std::move(m));
        publisher.publish(state);
        publisher.step_done(state);
    }
    //! The time the next steps run at moves on by `d`, as between two steps of the loop.
    void pass(std::chrono::milliseconds d) { state.now.wall_ms += d.count(); }
};

enum Area : std::size_t { Servers, Channels, Members, Roles, Friends, AdminUsers, Conversations, AreaCount };
constexpr std::array<const char*, AreaCount> area_names{"servers",  "channels",    "members",      "roles",
                                                        "friends", "admin users", "conversations"};

//! The part of each area a snapshot holds, and its revision.
std::array<const void*, AreaCount> parts_of(const ui::UiSnapshot& u) {
    const auto& l = u.lists;
    return {l.servers.items.get(), l.channels.items.get(),    l.members.items.get(),      l.roles.items.get(),
            l.friends.items.get(), l.admin_users.items.get(), l.conversations.items.get()};
}
std::array<std::uint64_t, AreaCount> revisions_of(const ui::UiSnapshot& u) {
    const auto& l = u.lists;
    return {l.servers.revision, l.channels.revision, l.members.revision, l.roles.revision, l.friends.revision,
            l.admin_users.revision, l.conversations.revision};
}

//! The field `name` of the row whose id is `id`; invalid without such a row.
QVariant field(QAbstractItemModel* m, const QString& id, const QByteArray& name) {
    const auto roles = m->roleNames();
    const int id_role = roles.key("id", -1), wanted = roles.key(name, -1);
    for (int i = 0; i < m->rowCount(); ++i) {
        if (m->data(m->index(i, 0), id_role).toString() == id) return m->data(m->index(i, 0), wanted);
    }
    return {};
}

q::StateMsg typing(std::vector<std::string> names) {
    return q::ResultMsg{msg::SubscriptionSelectEvent{.names = std::move(names), .conversation_id = "ch0"}};
}

}  // namespace

// The case the parts exist for: a typing frame in an open server rebuilds none of its lists.
TEST(SnapshotParts, ATypingFrameLeavesTheServerListsAndTheirModelsUntouched) {
    Road r;
    auto& w = r.w();
    ASSERT_EQ(w.home()->member_count(), 40);
    ASSERT_EQ(w.home()->members_online_count(), 19);  // the even ones but the bot
    std::vector<std::unique_ptr<ModelWatch>> watches;
    for (QAbstractItemModel* m : {w.home()->members_online(), w.home()->members_offline(), w.home()->members_bots(), w.home()->text_channels(),
                                  w.home()->voice_channels(), w.home()->servers(), w.server_settings()->server_settings_members(),
                                  w.server_settings()->server_settings_channels(), w.home()->group_pick_friends(), w.admin()->admin_users(),
                                  w.home()->conversations()}) {
        ASSERT_GT(m->rowCount(), 0);
        watches.push_back(std::make_unique<ModelWatch>(m));
    }
    const auto before = parts_of(r.sent.back());
    const auto revisions = revisions_of(r.sent.back());
    r.step(typing({"Member 3"}));
    EXPECT_EQ(w.conversation()->typing_line(), "Member 3 is typing\u2026");
    EXPECT_EQ(parts_of(r.sent.back()), before);
    EXPECT_EQ(revisions_of(r.sent.back()), revisions);
    for (std::size_t i = 0; i < watches.size(); ++i) EXPECT_EQ(watches[i]->count, 0) << "model " << i;
    r.step(typing({}));
    EXPECT_EQ(w.conversation()->typing_line(), "");
    EXPECT_EQ(parts_of(r.sent.back()), before);
    for (std::size_t i = 0; i < watches.size(); ++i) EXPECT_EQ(watches[i]->count, 0) << "model " << i;
}

// The UI thread's side: a snapshot whose parts the window has shown builds none of their models.
// Rows put into the models behind the sync's back stay as they are until a part is new.
TEST(SnapshotParts, TheWindowBuildsNoModelFromAPartItHasShown) {
    Road r;
    auto& w = r.w();
    w.home()->members_online_model().clear();
    w.home()->members_offline_model().clear();
    w.home()->members_bots_model().clear();
    w.home()->text_channels_model().apply({});
    w.home()->voice_channels_model().apply({});
    w.home()->servers_model().apply({});
    w.home()->group_pick_friends_model().apply({});
    w.admin()->admin_users_model().apply({});
    w.server_settings()->server_settings_members_model().apply({});
    w.server_settings()->server_settings_channels_model().apply({});
    w.home()->conversations_model().apply({});
    r.step(typing({"Member 3"}));
    ASSERT_EQ(w.conversation()->typing_line(), "Member 3 is typing\u2026");
    for (QAbstractItemModel* m : {w.home()->members_online(), w.home()->members_offline(), w.home()->members_bots(), w.home()->text_channels(),
                                  w.home()->voice_channels(), w.home()->servers(), w.home()->group_pick_friends(), w.admin()->admin_users(),
                                  w.server_settings()->server_settings_members(), w.server_settings()->server_settings_channels(), w.home()->conversations()}) {
        EXPECT_EQ(m->rowCount(), 0) << m->objectName().toStdString();
    }
    auto members = r.state.servers.members;
    members.push_back(snapshot_member(99, start_ms));
    r.step(q::ResultMsg{msg::MembersLoaded{std::move(members), "s1"}});
    EXPECT_EQ(w.home()->members_online()->rowCount(), 20);
    EXPECT_EQ(w.server_settings()->server_settings_members()->rowCount(), 41);
    EXPECT_EQ(w.home()->text_channels()->rowCount(), 0);  // its part is still the one shown
}

// A member list fetched again after one member came online and another was renamed: the member
// models see that member leave one group and join the other and the renamed row change its name,
// and nothing else; the rows of the rest are the ones built before.
TEST(SnapshotParts, OneMembersChangeTouchesThatMembersRowsAlone) {
    Road r;
    auto& w = r.w();
    struct Signals {
        int inserted = 0, removed = 0, changed = 0, other = 0;
        QList<int> roles;
    };
    std::array<Signals, 3> seen;
    const std::array<QAbstractItemModel*, 3> models{w.home()->members_online(), w.home()->members_offline(), w.home()->members_bots()};
    for (std::size_t g = 0; g < models.size(); ++g) {
        auto* m = models[g];
        auto& s = seen[g];
        QObject::connect(m, &QAbstractItemModel::rowsInserted, [&s] { ++s.inserted; });
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, [&s] { ++s.removed; });
        QObject::connect(m, &QAbstractItemModel::dataChanged,
                         [&s](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                             ++s.changed;
                             s.roles = roles;
                         });
        QObject::connect(m, &QAbstractItemModel::rowsMoved, [&s] { ++s.other; });
        QObject::connect(m, &QAbstractItemModel::modelReset, [&s] { ++s.other; });
    }
    ASSERT_EQ(w.home()->members_online_count(), 19);
    std::vector<api::Member> members = r.state.servers.members;
    members[3].last_seen_at = start_ms;     // offline until now
    members[4].display_name = "Renamed";  // online
    r.step(q::ResultMsg{msg::MembersLoaded{std::move(members), "s1"}});
    EXPECT_EQ(w.home()->members_online_count(), 20);
    EXPECT_EQ(seen[0].inserted, 1);
    EXPECT_EQ(seen[0].removed, 0);
    EXPECT_EQ(seen[0].changed, 1);
    const auto roles = w.home()->members_online()->roleNames();
    EXPECT_EQ(seen[0].roles, (QList<int>{roles.key("name"), roles.key("initial")}));  // "Member 4": M, "Renamed": R
    EXPECT_EQ(seen[1].removed, 1);
    EXPECT_EQ(seen[1].inserted + seen[1].changed, 0);
    EXPECT_EQ(seen[2].inserted + seen[2].removed + seen[2].changed, 0);
    for (const auto& s : seen) EXPECT_EQ(s.other, 0);
    EXPECT_EQ(field(w.home()->members_online(), "u3", "online").toBool(), true);
    EXPECT_EQ(field(w.home()->members_online(), "u4", "name").toString(), "Renamed");
}

// The server settings' member rows exist while the window is open: closed, a large server's
// members cost no rows there, and opening it again builds them from the list as it is then.
TEST(SnapshotParts, TheSettingsMemberRowsExistWhileTheWindowIsOpen) {
    Road r;
    auto& w = r.w();
    ASSERT_EQ(w.server_settings()->server_settings_members()->rowCount(), 40);
    r.state.servers.server_settings_open = false;
    r.step(typing({}));
    EXPECT_EQ(w.server_settings()->server_settings_members()->rowCount(), 0);
    EXPECT_EQ(w.home()->members_offline()->rowCount() + w.home()->members_online()->rowCount() + w.home()->members_bots()->rowCount(), 40);
    auto members = r.state.servers.members;
    members.push_back(snapshot_member(99, start_ms));
    r.step(q::ResultMsg{msg::MembersLoaded{std::move(members), "s1"}});
    EXPECT_EQ(w.server_settings()->server_settings_members()->rowCount(), 0);
    r.state.servers.server_settings_open = true;
    r.step(typing({}));
    EXPECT_EQ(w.server_settings()->server_settings_members()->rowCount(), 41);
}

// A backend may suggest every member of a large server as a friend: the snapshot carries the
// suggestions the friends panel shows, the first ones, and the state keeps the whole list.
TEST(SnapshotParts, TheSnapshotCarriesTheSuggestionsThePanelShows) {
    Road r;
    std::vector<api::FriendSuggestion> many(2'000);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i].user_id = "s" + std::to_string(i);
        many[i].display_name = "Suggested " + std::to_string(i);
    }
    r.step(q::ResultMsg{msg::SuggestionsLoaded{many}});
    EXPECT_EQ(r.state.friends.suggestions.size(), 2'000u);
    ASSERT_TRUE(r.sent.back().home);
    EXPECT_EQ(r.sent.back().home->friend_suggestions.size(), ui::max_suggestions);
    auto* model = r.w().home()->friend_suggestions();
    ASSERT_EQ(model->rowCount(), static_cast<int>(ui::max_suggestions));
    const int name = model->roleNames().key("display_name");
    EXPECT_EQ(model->data(model->index(0, 0), name).toString(), "Suggested 0");
    EXPECT_EQ(model->data(model->index(5, 0), name).toString(), "Suggested 5");
}

// Each server list that a delivery changes reaches the window as a new part, and the others stay
// shared; a delivery equal to what the state holds makes no new part.
TEST(SnapshotParts, AChangeInEachAreaReachesTheWindowAndOnlyItsPartIsNew) {
    struct Case {
        const char* what;
        std::function<q::StateMsg(const q::AppState&)> message;
        std::optional<Area> changes;
        std::function<bool(ui::MainWindow&)> shown;
    };
    const Case cases[] = {
        {"a second server",
         [](const q::AppState& s) {
             auto servers = s.servers.servers;
             api::Server other;
             other.server_id = "s2";
             other.name = "Other";
             servers.push_back(other);
             return q::StateMsg{q::ResultMsg{msg::MyServersLoaded{std::move(servers)}}};
         },
         Servers, [](ui::MainWindow& w) { return w.home()->servers()->rowCount() == 2; }},
        {"a renamed channel",
         [](const q::AppState& s) {
             auto channels = s.servers.channels;
             channels[1].name = "renamed";
             return q::StateMsg{q::ResultMsg{msg::ChannelsLoaded{std::move(channels), "s1"}}};
         },
         Channels,
         [](ui::MainWindow& w) {
             auto* m = w.home()->text_channels();
             for (int i = 0; i < m->rowCount(); ++i) {
                 for (int role : m->roleNames().keys()) {
                     if (m->data(m->index(i, 0), role).toString() == "renamed") return true;
                 }
             }
             return false;
         }},
        {"a member who joined",
         [](const q::AppState& s) {
             auto members = s.servers.members;
             members.push_back(snapshot_member(99, start_ms));
             return q::StateMsg{q::ResultMsg{msg::MembersLoaded{std::move(members), "s1"}}};
         },
         Members, [](ui::MainWindow& w) { return w.home()->member_count() == 41 && w.home()->members_online_count() == 20; }},
        {"a new role",
         [](const q::AppState& s) {
             auto roles = s.servers.roles;
             roles.push_back(snapshot_role("r2", "Helper", 2));
             return q::StateMsg{q::ResultMsg{msg::RolesLoaded{std::move(roles), "s1"}}};
         },
         Roles, [](ui::MainWindow& w) { return w.server_settings()->role_list()->rowCount() == 3; }},
        {"a new friend",
         [](const q::AppState& s) {
             auto friends = s.friends.friends;
             friends.push_back(friends.back());
             friends.back().user_id = "f3";
             return q::StateMsg{q::ResultMsg{msg::FriendsLoaded{std::move(friends)}}};
         },
         Friends,
         [](ui::MainWindow& w) { return w.home()->group_pick_friends()->rowCount() == 3 && w.home()->friends()->rowCount() == 3; }},
        {"a user banned",
         [](const q::AppState& s) {
             auto users = s.admin.admin_users;
             users[0].banned = true;
             return q::StateMsg{q::ResultMsg{msg::AdminUsersLoaded{std::move(users)}}};
         },
         AdminUsers, [](ui::MainWindow& w) { return field(w.admin()->admin_users(), "a1", "banned").toBool(); }},
        {"a direct conversation turned unread",
         [](const q::AppState& s) {
             auto conversations = s.conversations.conversations;
             conversations[0].unread = true;
             conversations[0].last_message_at = 5;
             return q::StateMsg{q::ResultMsg{msg::ConversationsLoaded{std::move(conversations)}}};
         },
         Conversations,
         [](ui::MainWindow& w) { return field(w.home()->conversations(), "d1", "unread").toBool() && w.home()->direct_unread_total() == 1; }},
        // The models built from a part also follow the small values beside it.
        {"a friend picked for a group",
         [](const q::AppState&) { return q::StateMsg{q::ConversationsMsg{msg::ToggleGroupMember{"f2"}}}; }, std::nullopt,
         [](ui::MainWindow& w) { return field(w.home()->group_pick_friends(), "f2", "selected").toBool(); }},
        {"another channel opened", [](const q::AppState&) { return q::StateMsg{q::ServersMsg{msg::SelectChannel{"ch1"}}}; },
         std::nullopt,
         [](ui::MainWindow& w) {
             return field(w.home()->text_channels(), "ch1", "selected").toBool() &&
                    !field(w.home()->text_channels(), "ch0", "selected").toBool();
         }},
        {"a member's role list opened", [](const q::AppState&) { return q::StateMsg{q::RolesMsg{msg::SelectRole{"u3"}}}; },
         std::nullopt, [](ui::MainWindow& w) { return field(w.server_settings()->server_settings_members(), "u3", "selected").toBool(); }},
        {"a member's avatar downloaded",
         [](const q::AppState&) {
             return q::StateMsg{q::ResultMsg{msg::AuthorizedRequestDone{"http://x/m2.png", png_bytes()}}};
         },
         std::nullopt,
         [](ui::MainWindow& w) {
             return !field(w.home()->members_online(), "u2", "avatar").toString().isEmpty() &&
                    !field(w.server_settings()->server_settings_members(), "u2", "avatar").toString().isEmpty();
         }},
        {"the same members again",
         [](const q::AppState& s) { return q::StateMsg{q::ResultMsg{msg::MembersLoaded{s.servers.members, "s1"}}}; },
         std::nullopt, [](ui::MainWindow& w) { return w.home()->member_count() == 40; }},
        {"a typing frame",
         [](const q::AppState&) { return typing({"Member 3"}); },
         std::nullopt, [](ui::MainWindow& w) { return w.conversation()->typing_line() == "Member 3 is typing\u2026"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Road r;
        const auto before = parts_of(r.sent.back());
        const auto revisions = revisions_of(r.sent.back());
        r.step(c.message(r.state));
        const auto after = parts_of(r.sent.back());
        const auto moved = revisions_of(r.sent.back());
        for (std::size_t a = 0; a < AreaCount; ++a) {
            const bool changes = c.changes == static_cast<Area>(a);
            EXPECT_EQ(before[a] != after[a], changes) << area_names[a];
            EXPECT_EQ(moved[a], revisions[a] + (changes ? 1 : 0)) << area_names[a];
        }
        EXPECT_TRUE(c.shown(r.w()));
    }
}

// The member lists follow the clock as before: a member whose last sign of life grows old moves
// to the offline list at the next snapshot, although the members part did not change.
TEST(SnapshotParts, AMemberGoesOfflineWhenTheLastSignOfLifeGrowsOld) {
    Road r;
    r.state.servers.members = {snapshot_member(1, start_ms - api::recent_activity_ms + 1), snapshot_member(2, 1)};
    r.publisher.publish(r.state);
    ASSERT_EQ(r.w().home()->members_online_count(), 1);
    ASSERT_EQ(r.w().home()->members_offline()->rowCount(), 1);
    r.pass(std::chrono::milliseconds(1));
    r.step(typing({"Member 2"}));
    EXPECT_EQ(r.w().home()->members_online_count(), 0);
    EXPECT_EQ(r.w().home()->members_offline()->rowCount(), 2);
}

// With the server link down no presence notice can come, so a sign of life growing old says
// nothing: the member column and the friends list keep the backend's last word until the link
// is back, and then follow the clock again.
TEST(SnapshotParts, WhileTheServerLinkIsDownPresenceHoldsTheLastWord) {
    Road r;
    r.step(q::ConnectionMsg{msg::LinkChanged{true}});
    const std::int64_t fading = start_ms - api::recent_activity_ms + 1;
    r.state.servers.members = {snapshot_member(1, fading), snapshot_member(2, 1)};
    r.state.friends.friends[0].last_seen_at = fading;
    r.publisher.publish(r.state);
    auto* friends = r.w().home()->friends();
    const auto shown = [&](int online_members, bool friend_online) {
        EXPECT_EQ(r.w().home()->members_online_count(), online_members);
        EXPECT_EQ(r.w().home()->members_offline()->rowCount(), 2 - online_members);
        EXPECT_EQ(field(friends, "f1", "online").toBool(), friend_online);
    };
    shown(1, true);

    r.step(q::ConnectionMsg{msg::LinkChanged{false}});
    ASSERT_TRUE(r.state.connection.link_lost);
    r.pass(std::chrono::milliseconds(1));
    r.step(typing({"Member 2"}));
    shown(1, true);

    r.step(q::ConnectionMsg{msg::LinkChanged{true}});
    shown(0, false);
}

// The open direct conversation's online dot reads the same last word: a friend is not greyed out
// in the header while only the server link is gone.
TEST(SnapshotParts, WhileTheServerLinkIsDownTheHeadersDotHoldsTheLastWord) {
    Road r;
    r.state.conversations.selected_conversation_id = "d1";
    r.state.conversations.selected_conversation_kind = "direct";
    r.state.conversations.selected_peer_user_id = "f1";
    r.step(q::ConnectionMsg{msg::LinkChanged{true}});
    r.state.friends.friends[0].last_seen_at = start_ms - api::recent_activity_ms + 1;
    r.publisher.publish(r.state);
    auto* chat = r.w().conversation();
    EXPECT_TRUE(chat->chat_peer_online());

    r.step(q::ConnectionMsg{msg::LinkChanged{false}});
    r.pass(std::chrono::milliseconds(1));
    r.step(typing({"Friend f1"}));
    EXPECT_TRUE(chat->chat_peer_online());

    r.step(q::ConnectionMsg{msg::LinkChanged{true}});
    EXPECT_FALSE(chat->chat_peer_online());
}

namespace {

//! The ids of a member model's rows, top to bottom.
std::vector<std::string> row_ids(QAbstractItemModel* m) {
    const int id_role = m->roleNames().key("id", -1);
    std::vector<std::string> ids;
    for (int i = 0; i < m->rowCount(); ++i) ids.push_back(m->data(m->index(i, 0), id_role).toString().toStdString());
    return ids;
}

}  // namespace

// Looked-up times stand beside the member list: one member coming online and one going away move
// those two rows between the groups, each to its place in the list's order, and no other row
// changes; a looked-up time that grows old moves its row as the clock passes, and a list fetched
// again keeps the times that came, though its records carry none.
TEST(SnapshotParts, LookedUpTimesMoveTheirMembersRowsAlone) {
    Road r;
    auto& w = r.w();
    const std::array<QAbstractItemModel*, 3> models{w.home()->members_online(), w.home()->members_offline(),
                                                    w.home()->members_bots()};
    std::array<std::array<int, 3>, 3> counts{};  // per group: inserted, removed, anything else
    for (std::size_t g = 0; g < models.size(); ++g) {
        auto* m = models[g];
        auto& c = counts[g];
        QObject::connect(m, &QAbstractItemModel::rowsInserted, [&c] { ++c[0]; });
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, [&c] { ++c[1]; });
        QObject::connect(m, &QAbstractItemModel::dataChanged, [&c] { ++c[2]; });
        QObject::connect(m, &QAbstractItemModel::rowsMoved, [&c] { ++c[2]; });
        QObject::connect(m, &QAbstractItemModel::modelReset, [&c] { ++c[2]; });
        QObject::connect(m, &QAbstractItemModel::layoutChanged, [&c] { ++c[2]; });
    }
    // The groups as the members' times say, in the list's order.
    const auto expected = [&](const std::map<std::string, std::int64_t>& times, int group) {
        std::vector<std::string> ids;
        for (const auto& m : r.state.servers.members.rows()) {
            const auto t = times.contains(m.user_id) ? times.at(m.user_id) : m.last_seen_at;
            const int g = m.is_bot ? 2 : q::api::is_online({}, t, r.state.now.wall_ms) ? 0 : 1;
            if (g == group) ids.push_back(m.user_id);
        }
        return ids;
    };
    ASSERT_EQ(w.home()->members_online_count(), 19);
    // u3 was offline, u6 online; u8 was seen a little less than the online window ago.
    const std::map<std::string, std::int64_t> looked{
        {"u3", start_ms}, {"u6", 1}, {"u8", start_ms - api::recent_activity_ms + 1}};
    std::vector<std::pair<std::string, q::MemberSeen>> answers;
    for (const auto& [id, t] : looked) answers.emplace_back(id, q::MemberSeen{t});
    r.step(q::ResultMsg{msg::MemberPresenceLooked{"s1", answers}});
    EXPECT_EQ(row_ids(models[0]), expected(looked, 0));
    EXPECT_EQ(row_ids(models[1]), expected(looked, 1));
    EXPECT_EQ(w.home()->members_online_count(), 19);
    EXPECT_EQ(counts[0], (std::array<int, 3>{1, 1, 0}));
    EXPECT_EQ(counts[1], (std::array<int, 3>{1, 1, 0}));
    EXPECT_EQ(counts[2], (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(field(models[0], "u3", "online").toBool(), true);
    EXPECT_EQ(field(models[1], "u6", "online").toBool(), false);

    // u8's time grows old: its row alone goes to the offline group, at its place.
    r.pass(std::chrono::milliseconds(1));
    r.step(typing({"Member 2"}));
    EXPECT_EQ(w.home()->members_online_count(), 18);
    EXPECT_EQ(row_ids(models[1]), expected(looked, 1));
    EXPECT_EQ(counts[0], (std::array<int, 3>{1, 2, 0}));
    EXPECT_EQ(counts[1], (std::array<int, 3>{2, 1, 0}));

    // The list fetched again as the server's detail gives it, without times, and a newcomer:
    // every member keeps the time known of them.
    std::map<std::string, std::int64_t> known(looked);
    auto members = r.state.servers.members.rows();
    for (auto& m : members) {
        known.emplace(m.user_id, m.last_seen_at);
        m.last_seen_at = 0;
    }
    members.push_back(snapshot_member(99, 0));
    r.step(q::ResultMsg{msg::MembersLoaded{std::move(members), "s1"}});
    EXPECT_EQ(row_ids(models[0]), expected(known, 0));
    EXPECT_EQ(row_ids(models[1]), expected(known, 1));
    EXPECT_EQ(field(models[0], "u3", "online").toBool(), true);

    // A time looked up in the new list moves that member's row alone, from where the new list put it.
    const auto before = counts;
    known["u8"] = r.state.now.wall_ms;
    r.step(q::ResultMsg{msg::MemberPresenceLooked{"s1", {{"u8", q::MemberSeen{known["u8"]}}}}});
    EXPECT_EQ(row_ids(models[0]), expected(known, 0));
    EXPECT_EQ(row_ids(models[1]), expected(known, 1));
    EXPECT_EQ(counts[0][0], before[0][0] + 1);
    EXPECT_EQ(counts[1][1], before[1][1] + 1);
    EXPECT_EQ(counts[0][1] + counts[1][0] + counts[0][2] + counts[1][2], before[0][1] + before[1][0] + before[0][2] + before[1][2]);
}

namespace {

//! One step as the loop makes it: the publisher sees the step begin, publishes and ends it.
void publish_step(ui::SnapshotPublisher& publisher, const q::AppState& s) {
    publisher.step_begin(typing({}));
    publisher.publish(s);
    publisher.step_done(s);
}

}  // namespace

// The open conversation's messages: the list object itself while no record changed (handing it
// on costs one count), and otherwise the records that stayed the same shared one by one.
TEST(SnapshotParts, TheMessagesAreTheLastListWhileNoRecordChanged) {
    const auto message = [](std::string id, std::string body) {
        api::Message m;
        m.id = std::move(id);
        m.body = std::move(body);
        return m;
    };
    const std::vector<api::Message> three = {message("a", "1"), message("b", "2"), message("c", "3")};
    const ui::MessageList first = ui::share_messages(three, ui::empty_message_list());
    ASSERT_EQ(first->size(), 3u);
    EXPECT_EQ(ui::share_messages(three, first), first);

    struct Case {
        const char* what;
        std::vector<api::Message> now;
        std::vector<bool> shared;  // each record: the last list's own
    };
    const Case cases[] = {
        {"the middle one edited", {message("a", "1"), message("b", "two"), message("c", "3")}, {true, false, true}},
        {"the first and the last edited", {message("a", "one"), message("b", "2"), message("c", "three")},
         {false, true, false}},
        {"one more", {message("a", "1"), message("b", "2"), message("c", "3"), message("d", "4")},
         {true, true, true, false}},
        {"the last one gone", {message("a", "1"), message("b", "2")}, {true, true}},
        {"the first one gone", {message("b", "2"), message("c", "3")}, {false, false}},
        {"all gone", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::MessageList now = ui::share_messages(c.now, first);
        ASSERT_TRUE(now);
        EXPECT_NE(now, first);
        ASSERT_EQ(now->size(), c.now.size());
        for (std::size_t i = 0; i < c.now.size(); ++i) {
            EXPECT_EQ(*(*now)[i], c.now[i]);
            // A record past the last list's end is never its own.
            const bool shared = i < first->size() && (*now)[i] == (*first)[i];
            EXPECT_EQ(shared, c.shared[i]) << i;
        }
    }
    EXPECT_EQ(ui::share_messages({}, ui::empty_message_list()), ui::empty_message_list());
    EXPECT_EQ(ui::share_messages({}, first), ui::empty_message_list());

    // A record outlives the lists it came through: the list made from a dropped one still reads
    // the records it took over, and the records copied with them.
    const ui::MessageList later =
        ui::share_messages({message("a", "1"), message("b", "two")}, ui::share_messages(three, ui::empty_message_list()));
    EXPECT_EQ((*later)[0]->body, "1");
    EXPECT_EQ((*later)[1]->body, "two");
}

// A snapshot merges into the one waiting before it only when the two differ in their lists alone;
// any other difference keeps both, in order.
TEST(SnapshotMerge, OnlyASnapshotThatDiffersInItsListsAloneMerges) {
    struct Case {
        const char* what;
        std::function<void(q::AppState&)> change;
        bool merges;
    };
    const Case cases[] = {
        {"a member joined", [](q::AppState& s) { s.servers.members.push_back(snapshot_member(99, 1)); }, true},
        {"a channel renamed and a friend gone",
         [](q::AppState& s) {
             s.servers.channels[1].name = "renamed";
             s.friends.friends.pop_back();
         },
         true},
        {"nothing", [](q::AppState&) {}, true},
        {"the voice note's recording ended", [](q::AppState& s) { s.voice_note_recording = false; }, false},
        {"the composer's text changed by the state", [](q::AppState& s) { s.conversations.composer_text = "hi"; }, false},
        {"someone typing", [](q::AppState& s) { s.conversations.typing_users = {"Member 3"}; }, false},
        {"a toast", [](q::AppState& s) { s.toast.toast = q::said_toast(q::ToastCause::StoreNotice, "Saved"); }, false},
        {"a member joined as a toast came",
         [](q::AppState& s) {
             s.servers.members.push_back(snapshot_member(99, 1));
             s.toast.toast = q::said_toast(q::ToastCause::StoreNotice, "Saved");
         },
         false},
        {"the open conversation grew",
         [](q::AppState& s) {
             api::Message m;
             m.id = "m1";
             m.body = "hello";
             s.conversations.messages.push_back(m);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::SnapshotMailbox box;
        std::vector<ui::UiSnapshot> published;
        std::vector<bool> queued;
        ui::SnapshotPublisher publisher([&](ui::UiSnapshot u) {
            published.push_back(u);
            queued.push_back(box.put(std::move(u)));
        });
        q::AppState s = in_a_server();
        s.voice_note_recording = true;
        publish_step(publisher, s);
        c.change(s);
        publish_step(publisher, s);
        ASSERT_EQ(published.size(), 2u);
        EXPECT_EQ(queued, (std::vector<bool>{true, !c.merges}));
        EXPECT_EQ(box.waiting(), c.merges ? 1u : 2u);
        auto first = box.take();
        ASSERT_TRUE(first);
        if (c.merges) {
            EXPECT_TRUE(*first == published[1]);  // the newest lists, and nothing else lost
        } else {
            EXPECT_TRUE(*first == published[0]);
            auto second = box.take();
            ASSERT_TRUE(second);
            EXPECT_TRUE(*second == published[1]);
        }
        EXPECT_FALSE(box.take());
    }
}

// The road to the window: a burst published before the UI thread runs. The recording flag that is
// on for one step and every text the state echoed reach the window, in order; the member
// deliveries between them merge into the snapshot waiting.
TEST(SnapshotMerge, ABurstKeepsEveryFlagAndTextTheWindowMustShow) {
    ui::UiBridge bridge(bridge_sender());
    auto& w = bridge.window();
    std::vector<bool> recording;
    QObject::connect(w.conversation(), &ui::ConversationArea::chat_recording_changed, [&] { recording.push_back(w.conversation()->chat_recording()); });
    std::vector<QString> texts;
    QObject::connect(w.conversation(), &ui::ConversationArea::composer_text_changed, [&] { texts.push_back(w.conversation()->composer_text()); });
    ui::SnapshotPublisher publisher(ui::deliver_to(&bridge));
    q::AppState s = in_a_server();
    publish_step(publisher, s);
    s.voice_note_recording = true;
    publish_step(publisher, s);
    for (int i = 0; i < 3; ++i) {
        s.servers.members.push_back(snapshot_member(100 + i, 1));
        publish_step(publisher, s);
    }
    s.voice_note_recording = false;
    publish_step(publisher, s);
    for (const char* text : {"h", "he", "hel", ""}) {
        s.conversations.composer_text = text;
        publish_step(publisher, s);
    }
    EXPECT_EQ(bridge.applied(), 0u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (bridge.applied() < 7 && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(bridge.applied(), 7u);  // the three member deliveries merged into the recording step
    EXPECT_EQ(recording, (std::vector<bool>{true, false}));
    EXPECT_EQ(texts, (std::vector<QString>{"h", "he", "hel", ""}));
    EXPECT_EQ(w.home()->member_count(), 43);
}
