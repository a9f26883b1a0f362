// The server area end to end: the real loop, runtime and tasks of two accounts against one
// loopback backend, whose world holds the servers both of them see.
#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "held_camera.hpp"
#include "loop_harness.hpp"
#include "scripted_desktop.hpp"
#include "every_route.hpp"
#include "rt/subscriptions/live_query.hpp"
#include "state/server_area_lines.hpp"
#include "state/status_lines.hpp"
#include "state/update/member_presence.hpp"
#include "util/invite_link.hpp"
#include "util/log.hpp"
#include "util/shell_text.hpp"
#include "util/time_text.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

using Json = fx::Json;

// Every route group, and the accounts (id, name, password) with verified addresses.
LoopHarness::Options world_of(std::vector<std::array<std::string, 3>> accounts) {
    LoopHarness::Options o;
    o.serve = [accounts](fx::LoopbackBackend& b) {
        fx::add_every_route(b);
        b.with_data([&](fx::BackendData& d) {
            for (const auto& [id, name, password] : accounts) {
                d.world.add_user(id, name, "", {{"email", name + "@example.org"}, {"email_verified", true}});
                d.world.passwords[id] = password;
            }
        });
    };
    return o;
}

//! Another client of the same backend.
LoopHarness::Options client_of(LoopHarness& first) {
    LoopHarness::Options o;
    o.api_url = first.backend().base_url();
    return o;
}

bool sign_in(LoopHarness& h, const std::string& username, const std::string& password) {
    if (!h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; })) return false;
    h.post(q::ConnectionMsg{msg::SetAuthMode{0}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{username}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{password}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    return h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); });
}

void post(LoopHarness& h, q::ServersMsg m) { h.post(q::StateMsg{std::move(m)}); }

//! What the server area's line says, as its cause.
std::optional<q::ServerCause> said(const q::AppState& s) {
    if (!s.servers.server_line) return std::nullopt;
    return s.servers.server_line->cause;
}
void post(LoopHarness& h, q::RolesMsg m) { h.post(q::StateMsg{std::move(m)}); }
void post(LoopHarness& h, q::LinksMsg m) { h.post(q::StateMsg{std::move(m)}); }

//! Returns once every message posted before has been handled: the loop takes them in order.
void settle(LoopHarness& h) {
    static std::uint8_t mark = 0;
    const std::uint8_t tab = ++mark;
    h.post(q::StateMsg{q::ServersMsg{msg::SetServerSettingsTab{tab}}});
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return s.servers.server_settings_tab == tab; }));
}

bool toast_is(LoopHarness& h, const std::string& text) {
    return h.wait_for([&](const q::AppState& s) { return q::testing::shown_toast(s) == text; });
}

//! The backend tells every client that servers changed, as it does after a change.
void announce(LoopHarness& h) { h.backend().push_socket_text(R"({"type":"server.updated"})"); }

template <class F>
auto store(LoopHarness& h, F f) {
    decltype(f(std::declval<fx::ServersState&>())) out{};
    h.backend().with_data([&](fx::BackendData& d) { out = f(d.world.server_store); });
    return out;
}

bool backend_eventually(LoopHarness& h, const std::function<bool(fx::ServersState&)>& pred) {
    // Polled on the loop's steps: each backend change the test waits for ends in a result message.
    return h.wait_for([&](const q::AppState&) { return store(h, pred); });
}

bool is_member(fx::ServersState& s, const std::string& server, const std::string& user) {
    for (const auto& m : s.members)
        if (m.value("server_id", "") == server && m.value("user_id", "") == user) return true;
    return false;
}

std::string copied_text(LoopHarness& h) {
    auto requests = h.ui_requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
        if (auto* copy = std::get_if<q::CopyTextRequest>(&*it)) return copy->text;
    return {};
}

//! Ann's small server "Few", with her as its one member until a case adds more.
void add_few_server(fx::BackendData& d) {
    auto& store = d.world.server_store;
    store.servers.push_back({{"id", "srv-few"}, {"name", "Few"}, {"owner_id", "u-ann"}, {"invite_code", "inv-few"}});
    store.members.push_back({{"server_id", "srv-few"}, {"user_id", "u-ann"}, {"role_ids", Json::array()}});
}

//! Ann signed in with "Few" open and its `members` rows listed.
bool open_few_server(LoopHarness& h, std::size_t members) {
    if (!sign_in(h, "ann", "pw-ann")) return false;
    if (!h.wait_for([](const q::AppState& s) { return !s.servers.servers.empty(); })) return false;
    post(h, msg::SelectServer{"srv-few"});
    return h.wait_for([&](const q::AppState& s) { return s.servers.members.size() == members; });
}

}  // namespace

TEST(ServersLoop, CreateChannelsInviteJoinKickAndJoinByCopiedLink) {
    LoopHarness ann(world_of({{{"u-ann", "ann", "pw-ann"}}, {{"u-ben", "ben", "pw-ben"}}}));
    LoopHarness ben(client_of(ann));
    ASSERT_TRUE(sign_in(ann, "ann", "pw-ann"));
    ASSERT_TRUE(sign_in(ben, "ben", "pw-ben"));
    ASSERT_TRUE(ann.wait_for([&](const q::AppState&) { return ann.backend().open_sockets() >= 2; }));

    // A name of spaces is refused; a padded one is sent trimmed.
    post(ann, msg::NewServerNameChanged{"   "});
    post(ann, msg::CreateServer{});
    ASSERT_TRUE(ann.wait_for([](const q::AppState& s) { return said(s) == q::ServerCause::EnterServerName; }));
    post(ann, msg::OpenAddServer{});
    post(ann, msg::NewServerNameChanged{"  Guild  "});
    post(ann, msg::CreateServer{});
    ASSERT_TRUE(toast_is(ann, "Server created"));
    EXPECT_TRUE(ann.read([](const q::AppState& s) {
        return s.servers.new_server_name.empty() && !s.servers.add_server_open && !s.servers.server_line;
    }));
    const auto server_id = store(ann, [](fx::ServersState& s) { return s.servers.back().value("id", ""); });
    EXPECT_EQ(store(ann, [](fx::ServersState& s) { return s.servers.back().value("name", ""); }), "Guild");

    // The rail shows it with the next delivery; selecting it shows the server section.
    announce(ann);
    ASSERT_TRUE(ann.wait_for([](const q::AppState& s) { return s.servers.servers.size() == 1; }));
    post(ann, msg::SelectServer{server_id});
    ASSERT_TRUE(ann.wait_for([&](const q::AppState& s) {
        return s.servers.selected_server_id == server_id && s.navigation.section == q::SectionServer;
    }));

    // A category, and a text channel in it: the form slugifies, loads the categories on opening.
    store(ann, [&](fx::ServersState& s) {
        s.categories.push_back({{"id", "cat-1"}, {"server_id", server_id}, {"name", "Talk"}, {"position", 0}});
        return 0;
    });
    post(ann, msg::OpenCreateChannel{});
    ASSERT_TRUE(ann.wait_for([](const q::AppState& s) { return s.servers.channel_categories.size() == 1; }));
    post(ann, msg::NewChannelNameChanged{"--Off Topic--"});
    ASSERT_TRUE(ann.wait_for([](const q::AppState& s) { return s.servers.new_channel_name == "--off-topic--"; }));
    post(ann, msg::DialogInputChanged{"cat-1"});
    post(ann, msg::CreateChannel{});
    ASSERT_TRUE(ann.wait_for([](const q::AppState& s) {
        return !s.servers.create_channel_open && !s.servers.new_channel_category && s.servers.new_channel_name.empty();
    }));
    EXPECT_TRUE(backend_eventually(ann, [](fx::ServersState& s) {
        return !s.channels.empty() && s.channels.back().value("name", "") == "off-topic" &&
               s.channels.back().value("category_id", "") == "cat-1" &&
               s.channels.back().value("channel_type", "") == "text";
    }));

    // The owner copies the invite link; the other account joins by the code pasted as a link.
    const auto code = ann.read([](const q::AppState& s) {
        return s.servers.servers.empty() ? std::string() : s.servers.servers[0].invite_code;
    });
    ASSERT_FALSE(code.empty());
    post(ann, msg::CopyInviteLink{code});
    ASSERT_TRUE(toast_is(ann, "Invite link copied"));
    EXPECT_EQ(copied_text(ann), "ozmira://join/" + code);
    post(ann, msg::CopyInviteCode{code});
    ASSERT_TRUE(toast_is(ann, "Invite code copied"));
    EXPECT_EQ(copied_text(ann), code);

    post(ben, msg::OpenAddServer{});
    post(ben, msg::JoinCodeChanged{"  https://example.org/invite/" + code + "/ "});
    post(ben, msg::JoinServer{});
    ASSERT_TRUE(toast_is(ben, "Joined server"));
    EXPECT_TRUE(ben.read([](const q::AppState& s) { return s.servers.join_code.empty() && !s.servers.add_server_open; }));
    EXPECT_TRUE(store(ann, [&](fx::ServersState& s) { return is_member(s, server_id, "u-ben"); }));

    // A wrong code keeps the dialog open with the backend's refusal.
    post(ben, msg::OpenAddServer{});
    post(ben, msg::JoinCodeChanged{"no-such-code"});
    post(ben, msg::JoinServer{});
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) { return said(s) == q::ServerCause::JoinFailed; }));
    EXPECT_TRUE(ben.read([](const q::AppState& s) {
        return s.servers.server_line->failure.kind == q::client::Failure::Kind::Refused &&
               !s.servers.server_line->failure.message.empty();
    }));
    EXPECT_TRUE(ben.read([](const q::AppState& s) { return s.servers.add_server_open; }));

    // Kicked, then back through the link the owner copied.
    post(ann, msg::KickMember{"u-ben"});
    ASSERT_TRUE(backend_eventually(ann, [&](fx::ServersState& s) { return !is_member(s, server_id, "u-ben"); }));
    post(ben, msg::OpenLink{"ozmira://join/" + code});
    ASSERT_TRUE(ben.wait_for([&](const q::AppState& s) {
        return s.links.join_confirm_open && s.links.join_preview_invite_code == code;
    }));
    post(ben, msg::ConfirmJoinServer{});
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) {
        return !s.links.join_confirm_open && s.links.join_preview_invite_code.empty() && q::testing::shown_toast(s) == "Joined server";
    }));
    EXPECT_TRUE(store(ann, [&](fx::ServersState& s) { return is_member(s, server_id, "u-ben"); }));

    // Kicked again, back through the copied link pasted into the join field: the code alone goes.
    post(ann, msg::KickMember{"u-ben"});
    ASSERT_TRUE(backend_eventually(ann, [&](fx::ServersState& s) { return !is_member(s, server_id, "u-ben"); }));
    post(ann, msg::CopyInviteLink{code});
    ASSERT_TRUE(toast_is(ann, "Invite link copied"));
    ASSERT_EQ(copied_text(ann), "ozmira://join/" + code);
    post(ben, msg::OpenAddServer{});
    post(ben, msg::JoinCodeChanged{" " + copied_text(ann) + "\n"});
    post(ben, msg::JoinServer{});
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) { return !s.servers.add_server_open && s.servers.join_code.empty(); }));
    EXPECT_TRUE(store(ann, [&](fx::ServersState& s) { return is_member(s, server_id, "u-ben"); }));
    const auto joins = ann.backend().requests();
    const auto last_join = std::ranges::find_if(joins.rbegin(), joins.rend(), [](const fx::RecordedRequest& r) {
        return r.target == "/servers/join";
    });
    ASSERT_NE(last_join, joins.rend());
    EXPECT_EQ(fx::Json::parse(last_join->body).value("inviteCode", ""), code);
}

// The invite scanner over the add-server dialog, fed what its camera would report (the camera
// itself shows nothing): pictures replace each other, a failure drops the picture and stays until
// the next opening, and a read code closes the scanner and joins with it as "Join" would; what
// the camera reports after the scanner closed changes nothing.
TEST(ServersLoop, InviteScannerStatesAndAJoinByAReadCode) {
    LoopHarness ann(world_of({{{"u-ann", "ann", "pw-ann"}}, {{"u-ben", "ben", "pw-ben"}}}));
    auto camera = std::make_shared<q::testing::HeldCamera>();
    auto ben_options = client_of(ann);
    ben_options.camera = camera;
    LoopHarness ben(ben_options);
    ASSERT_TRUE(sign_in(ann, "ann", "pw-ann"));
    ASSERT_TRUE(sign_in(ben, "ben", "pw-ben"));
    post(ann, msg::NewServerNameChanged{"Harbor"});
    post(ann, msg::CreateServer{});
    ASSERT_TRUE(toast_is(ann, "Server created"));
    const auto code = store(ann, [](fx::ServersState& s) { return s.servers.back().value("invite_code", ""); });
    const auto server_id = store(ann, [](fx::ServersState& s) { return s.servers.back().value("id", ""); });

    post(ben, msg::OpenAddServer{});
    post(ben, msg::JoinCodeChanged{"typed"});
    post(ben, msg::OpenInviteScanner{});
    post(ben, msg::InviteScanPictureTaken{{1, 2, 3}});
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) { return s.servers.scan_frame != nullptr; }));
    const auto first = ben.read([](const q::AppState& s) { return s.servers.scan_frame; });
    post(ben, msg::InviteScanPictureTaken{{4, 5}});
    ASSERT_TRUE(ben.wait_for([&](const q::AppState& s) { return s.servers.scan_frame != first; }));
    EXPECT_EQ(*first, (std::vector<std::uint8_t>{1, 2, 3}));  // a snapshot's picture is never changed
    EXPECT_TRUE(ben.read([](const q::AppState& s) {
        return s.servers.scan_open && s.servers.add_server_open && *s.servers.scan_frame == std::vector<std::uint8_t>{4, 5};
    }));

    post(ben, msg::InviteScanFailed{{q::platform::ScanFailure::Kind::NoCamera, "none"}});
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) { return s.servers.scan_stop.has_value(); }));
    EXPECT_TRUE(ben.read([](const q::AppState& s) {
        return s.servers.scan_open && !s.servers.scan_frame && *s.servers.scan_stop == q::ScanStop{false, {q::platform::ScanFailure::Kind::NoCamera, "none"}};
    }));
    // Closing and opening again starts without the failure; the dialog beneath keeps its code.
    post(ben, msg::CloseInviteScanner{});
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) { return !s.servers.scan_open && !s.servers.scan_stop; }));
    // Reports that were on their way when the scanner closed: no picture, no failure, no join.
    post(ben, msg::InviteScanPictureTaken{{7}});
    post(ben, msg::InviteScanned{"quorvane://invite/" + code});
    post(ben, msg::InviteScanFailed{{q::platform::ScanFailure::Kind::ReadFailed, "late"}});
    settle(ben);
    EXPECT_TRUE(ben.read([](const q::AppState& s) {
        return !s.servers.scan_frame && !s.servers.scan_stop && s.servers.join_code == "typed" && s.servers.add_server_open;
    }));
    EXPECT_EQ(std::ranges::count_if(ann.backend().requests(),
                                    [](const fx::RecordedRequest& r) { return r.target == "/servers/join"; }),
              0);
    post(ben, msg::OpenInviteScanner{});
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) { return s.servers.scan_open; }));
    EXPECT_TRUE(ben.read([](const q::AppState& s) {
        return !s.servers.scan_stop && !s.servers.scan_frame && s.servers.join_code == "typed" && s.servers.add_server_open;
    }));

    // A read invite is a link: it asks first, and joins only when the user says so.
    post(ben, msg::InviteScanned{"quorvane://invite/" + code});
    ASSERT_TRUE(ben.wait_for([&](const q::AppState& s) {
        return s.links.join_confirm_open && s.links.join_preview_invite_code == code;
    }));
    EXPECT_TRUE(ben.read([](const q::AppState& s) { return !s.servers.scan_open && !s.servers.add_server_open; }));
    EXPECT_FALSE(store(ann, [&](fx::ServersState& s) { return is_member(s, server_id, "u-ben"); }));
    post(ben, q::LinksMsg{msg::ConfirmJoinServer{}});
    ASSERT_TRUE(toast_is(ben, "Joined server"));
    EXPECT_TRUE(store(ann, [&](fx::ServersState& s) { return is_member(s, server_id, "u-ben"); }));
    // Each opening ran the camera once, and every closing stopped it.
    EXPECT_TRUE(ben.wait_for([&](const q::AppState&) { return camera->stopped == 2; }));
    EXPECT_EQ(camera->started, 2);
}

// Only the backend's not-found says a link is dead and closes its question: another refusal
// keeps the dialog for another try, even in the dead link's own words.
TEST(ServersLoop, OnlyANotFoundJoinClosesTheConfirmation) {
    LoopHarness h(world_of({{{"u-ann", "ann", "pw-ann"}}}));
    store(h, [](fx::ServersState& s) {
        s.servers.push_back({{"id", "1"}, {"name", "Server 1"}, {"owner_id", "u-x"}, {"invite_code", "inv-1"}});
        return 0;
    });
    ASSERT_TRUE(sign_in(h, "ann", "pw-ann"));
    post(h, msg::OpenLink{"ozmira://join/inv-1"});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.links.join_confirm_open; }));
    const std::string dead = "That server link is no longer valid";
    h.backend().answer("POST", "/servers/join", fx::Reply::json({{"error", dead}}, 403));
    post(h, msg::ConfirmJoinServer{});
    ASSERT_TRUE(toast_is(h, "Could not join the server: " + dead));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.links.join_confirm_open; }));

    h.backend().answer("POST", "/servers/join", fx::Reply::json({{"error", "Server not found"}}, 404));
    post(h, msg::ConfirmJoinServer{});
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return !s.links.join_confirm_open && q::testing::shown_toast(s) == dead; }));
    EXPECT_FALSE(store(h, [](fx::ServersState& s) { return is_member(s, "1", "u-ann"); }));
}

namespace {

// One owner signed in on a server with two channels and the default role, selected, with the
// settings window open.
LoopHarness::Options owner_world(q::platform::DesktopHandle desktop) {
    auto o = world_of({{{"u-ann", "ann", "pw-ann"}}, {{"u-ben", "ben", "pw-ben"}}});
    o.desktop = std::move(desktop);
    return o;
}

struct OwnerOnServer {
    explicit OwnerOnServer(q::platform::DesktopHandle desktop = nullptr) : h(owner_world(std::move(desktop))) {}
    LoopHarness h;
    std::string server = "srv-g";

    bool ready() {
        store(h, [&](fx::ServersState& s) {
            s.servers.push_back({{"id", server}, {"name", "Guild"}, {"owner_id", "u-ann"}, {"invite_code", "inv-g"}});
            s.members.push_back({{"server_id", server}, {"user_id", "u-ann"}});
            s.members.push_back({{"server_id", server}, {"user_id", "u-ben"}});
            s.roles.push_back({{"id", "r-every"}, {"server_id", server}, {"name", "everyone"}, {"position", 0},
                               {"permissions", 16}});
            s.channels.push_back({{"id", "c-1"}, {"server_id", server}, {"name", "general"},
                                  {"channel_type", "text"}, {"position", 0}});
            s.channels.push_back({{"id", "c-2"}, {"server_id", server}, {"name", "random"},
                                  {"channel_type", "text"}, {"position", 1}});
            return 0;
        });
        const auto count = store(h, [](fx::ServersState& s) { return s.servers.size(); });
        if (!sign_in(h, "ann", "pw-ann")) return false;
        if (!h.wait_for([&](const q::AppState& s) { return s.servers.servers.size() == count; })) return false;
        post(h, msg::SelectServer{server});
        post(h, msg::OpenServerSettings{});
        return h.wait_for([](const q::AppState& s) {
            return s.servers.channels.size() == 2 && s.servers.roles.size() == 1 && s.servers.server_stats;
        });
    }
    Json role(const std::string& id) {
        return store(h, [&](fx::ServersState& s) {
            for (const auto& r : s.roles)
                if (r.value("id", "") == id) return r;
            return Json();
        });
    }
};

std::size_t role_patches(LoopHarness& h) {
    std::size_t n = 0;
    for (const auto& r : h.backend().requests()) n += r.method == "PATCH" && r.target.starts_with("/roles/");
    return n;
}

}  // namespace

TEST(ServersLoop, RenameAndMoveChannelsMuteAndRenameTheServer) {
    OwnerOnServer o;
    ASSERT_TRUE(o.ready());
    auto& h = o.h;

    post(h, msg::StartChannelRename{"c-1", "general"});
    post(h, msg::ChannelRenameTextChanged{"  Main Hall  "});
    post(h, msg::RenameChannel{});
    ASSERT_TRUE(toast_is(h, "Channel renamed"));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return !s.servers.renaming_channel_id; }));
    EXPECT_EQ(store(h, [](fx::ServersState& s) { return s.channels[0].value("name", ""); }), "Main Hall");

    post(h, msg::MoveChannelDown{"c-1"});
    ASSERT_TRUE(backend_eventually(h, [](fx::ServersState& s) {
        return s.channels[0].value("position", -1) == 1 && s.channels[1].value("position", -1) == 0;
    }));

    post(h, msg::MuteMember{"u-ben", 0});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return said(s) == q::ServerCause::MuteNotTemporary; }));
    post(h, msg::MuteMember{"u-ben", 24});
    ASSERT_TRUE(toast_is(h, "Member muted for 24h"));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return !s.servers.server_line; }));
    EXPECT_EQ(store(h, [](fx::ServersState& s) { return s.member_mutes.size(); }), 1u);
    post(h, msg::UnmuteMember{"u-ben"});
    ASSERT_TRUE(toast_is(h, "Member unmuted"));

    // The name sent is the one written, whatever the field holds by the time the reply comes.
    post(h, msg::ServerNameChanged{"  Guild Two "});
    post(h, msg::RenameServer{});
    post(h, msg::ServerNameChanged{"still typing"});
    ASSERT_TRUE(toast_is(h, "Server name updated"));
    EXPECT_EQ(h.read([](const q::AppState& s) { return s.servers.servers[0].name; }), "Guild Two");

    // The danger zone: a confirmed deletion goes home, with no server.
    post(h, msg::ToggleDeleteServerConfirm{});
    post(h, msg::DeleteServer{});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.servers.selected_server_id; }));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return !s.servers.server_settings_open && !s.servers.confirm_delete_server &&
               s.navigation.section == q::SectionDirect && s.servers.channels.empty();
    }));
    EXPECT_EQ(store(h, [](fx::ServersState& s) { return s.servers.size(); }), 0u);
}

TEST(ServersLoop, RolesQuickFlipsAndOverwriteCycle) {
    OwnerOnServer o;
    ASSERT_TRUE(o.ready());
    auto& h = o.h;

    post(h, msg::NewRoleNameChanged{"  Mods "});
    post(h, msg::CreateRole{});
    ASSERT_TRUE(toast_is(h, "Role created"));
    const auto mods = store(h, [](fx::ServersState& s) { return s.roles.back().value("id", ""); });
    EXPECT_EQ(o.role(mods).value("name", ""), "Mods");
    announce(h);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.roles.size() == 2; }));

    // Two flips before the role list comes again: the second builds on the first.
    const std::int64_t sending = 0x10, kicking = 0x08, managing_server = 0x01;  // the backend's bits
    ASSERT_EQ(o.role(mods).value("permissions", 0), sending);
    post(h, q::RolesMsg{msg::SetRolePermission{mods, 8}});
    auto mask_is = [&](std::int64_t mask) {
        return backend_eventually(h, [&](fx::ServersState& s) {
            for (const auto& r : s.roles)
                if (r.value("id", "") == mods) return r.value("permissions", std::int64_t{0}) == mask;
            return false;
        });
    };
    ASSERT_TRUE(mask_is(sending | kicking));
    post(h, q::RolesMsg{msg::SetRolePermission{mods, 32}});
    ASSERT_TRUE(mask_is(sending | kicking | managing_server));
    // A switch the backend keeps no bit for is refused and nothing is sent.
    const auto patches = role_patches(h);
    post(h, q::RolesMsg{msg::SetRolePermission{mods, 1}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return said(s) == q::ServerCause::PermissionNotStored; }));
    EXPECT_EQ(role_patches(h), patches);
    // Flipping an unflipped bit twice after the list caught up gives the list's mask back.
    announce(h);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.pending_role_permissions.empty(); }));

    // The grid opens on the default role, with the overwrites the channel has, and cycles Allow,
    // Deny, Inherit.
    store(h, [](fx::ServersState& s) {
        s.overwrites.push_back({{"id", "ow-x"}, {"channel_id", "c-1"}, {"target_type", "role"}, {"target_id", "r-x"},
                                {"allow", 0x10}, {"deny", 0}});
        return 0;
    });
    post(h, msg::OpenChannelOverwrites{"c-1"});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.servers.overwrite_role_id == "r-every" && s.servers.overwrites.contains("r-x");
    }));
    using Sets = std::pair<std::uint32_t, std::uint32_t>;
    auto stored = [&](fx::ServersState& s) {
        for (const auto& ow : s.overwrites)
            if (ow.value("target_id", "") == "r-every") return Sets{ow.value("allow", 0u), ow.value("deny", 0u)};
        return Sets{0, 0};
    };
    const std::uint32_t managing_channels = 0x02;  // the backend's bit for the grid's 4
    // Each click shows at once and sends the role's full sets.
    auto grid_is = [&](Sets sets) {
        return h.wait_for([&](const q::AppState& s) {
            auto it = s.servers.overwrites.find("r-every");
            return (it == s.servers.overwrites.end() ? Sets{0, 0} : it->second) == sets;
        });
    };
    post(h, q::RolesMsg{msg::SetOverwriteState{4, 1}});
    EXPECT_TRUE(grid_is(Sets{4, 0}));
    ASSERT_TRUE(backend_eventually(h, [&](fx::ServersState& s) { return stored(s) == Sets{managing_channels, 0}; }));
    post(h, q::RolesMsg{msg::SetOverwriteState{4, 2}});
    EXPECT_TRUE(grid_is(Sets{0, 4}));
    ASSERT_TRUE(backend_eventually(h, [&](fx::ServersState& s) { return stored(s) == Sets{0, managing_channels}; }));
    post(h, q::RolesMsg{msg::SetOverwriteState{4, 0}});
    EXPECT_TRUE(h.wait_for([](const q::AppState& s) { return !s.servers.overwrites.contains("r-every"); }));
    ASSERT_TRUE(backend_eventually(h, [](fx::ServersState& s) { return s.overwrites.size() == 1; }));

    // Reopened, the editor loads what the backend holds.
    post(h, q::RolesMsg{msg::SetOverwriteState{8, 1}});
    ASSERT_TRUE(backend_eventually(h, [&](fx::ServersState& s) { return s.overwrites.size() == 2; }));
    post(h, msg::CloseChannelOverwrites{});
    post(h, msg::OpenChannelOverwrites{"c-1"});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        auto it = s.servers.overwrites.find("r-every");
        return it != s.servers.overwrites.end() && it->second == Sets{8, 0};
    }));
}

TEST(ServersLoop, ResultsAfterASwitchOfServerChangeOnlyTheirTarget) {
    OwnerOnServer o;
    store(o.h, [](fx::ServersState& s) {
        s.servers.push_back({{"id", "srv-other"}, {"name", "Other"}, {"owner_id", "u-ann"}, {"custom_slug", "oth"}});
        s.members.push_back({{"server_id", "srv-other"}, {"user_id", "u-ann"}});
        return 0;
    });
    ASSERT_TRUE(o.ready());
    auto& h = o.h;
    post(h, msg::SelectServer{"srv-other"});

    // Replies for the first server arrive while the other is shown.
    post(h, msg::ServerRenamed{std::nullopt, "srv-g", "Renamed"});
    post(h, msg::CustomSlugDone{std::nullopt, "srv-g", "guild"});
    post(h, msg::ServerIconSet{std::nullopt, "srv-g", "http://icons/g.png"});
    ASSERT_TRUE(toast_is(h, "Server icon updated"));
    h.read([](const q::AppState& s) {
        auto by_id = [&](const char* id) {
            return *std::ranges::find(s.servers.servers, std::string(id), &q::api::Server::server_id);
        };
        const auto g = by_id("srv-g");
        const auto other = by_id("srv-other");
        EXPECT_EQ(g.name, "Renamed");
        EXPECT_EQ(g.custom_slug, "guild");
        EXPECT_EQ(g.icon_url, "http://icons/g.png");
        EXPECT_EQ(other.name, "Other");
        EXPECT_EQ(other.custom_slug, "oth");
        EXPECT_EQ(other.icon_url, "");
        EXPECT_EQ(s.servers.custom_slug_input, "oth");
        return 0;
    });
}

TEST(ServersLoop, ServerLinksResolveToAJoinConfirmation) {
    LoopHarness h(world_of({{{"u-ann", "ann", "pw-ann"}}}));
    store(h, [](fx::ServersState& s) {
        auto server = [&](std::string id, std::string slug, bool paused = false) {
            s.servers.push_back({{"id", id}, {"name", "Server " + id}, {"owner_id", "u-x"}, {"invite_code", "inv-" + id},
                                 {"custom_slug", slug}, {"invites_paused", paused}});
        };
        server("1", "myserver");
        server("2", "my server");
        server("3", "abc", true);
        server("4", "%zz");
        server("5", "a%2");
        server("6", "ab");
        return 0;
    });
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));

    // Opened before signing in: the link is resolved with its code alone.
    struct Case {
        std::string link;
        std::string server;  // "" when the link is ignored
    };
    const std::vector<Case> cases{
        {"ozmira://join/MyServer", "1"},    {"ozmira://join/my%20server/", "2"}, {"ozmira://join/abc?ref=x#top", "3"},
        {"ozmira://join/%zz", "4"},         {"ozmira://join/a%2", "5"},          {"ozmira://join/%41%62", "6"},
        {"ozmira://join/", ""},             {"ozmira://join///", ""},            {"OZMIRA://join/abc", ""},
        {"ozmira://invite/abc", ""},
        // A code that could hide or reorder what the user reads: refused, and its line on standard
        // error shows the characters escaped.
        {"ozmira://join/abc%E2%80%AEgpj", ""}, {"ozmira://join/ab\u202Ecd", ""}, {"ozmira://join/a\x1b[2Jb", ""},
    };
    for (const auto& c : cases) {
        post(h, msg::CancelJoinServer{});
        const auto before = h.backend().requests().size();
        q::log::Capture log;
        post(h, msg::OpenLink{c.link});
        if (c.server.empty()) {
            settle(h);
            EXPECT_NE(log.text().find("warning: ignoring malformed deep link: " + q::util::escape_hidden_controls(c.link) +
                                      "\n"),
                      std::string::npos)
                << log.text();
            EXPECT_EQ(log.text().find('\x1b'), std::string::npos);
            EXPECT_EQ(log.text().find("\u202E"), std::string::npos);
            EXPECT_EQ(h.backend().requests().size(), before) << c.link;
            EXPECT_FALSE(h.read([](const q::AppState& s) { return s.links.join_confirm_open; })) << c.link;
            continue;
        }
        EXPECT_TRUE(h.wait_for([&](const q::AppState& s) {
            return s.links.join_confirm_open && s.links.join_preview_name == "Server " + c.server &&
                   s.links.join_preview_invite_code == "inv-" + c.server;
        })) << c.link;
    }
    EXPECT_TRUE(h.read([](const q::AppState& s) { return !s.links.join_preview_invites_paused; }));

    // The paused server says so; joining it after signing in is the backend's refusal, a toast.
    post(h, msg::CancelJoinServer{});
    post(h, msg::OpenLink{"ozmira://join/abc"});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.links.join_preview_invites_paused; }));
    ASSERT_TRUE(sign_in(h, "ann", "pw-ann"));
    post(h, msg::ConfirmJoinServer{});
    ASSERT_TRUE(toast_is(h, "Could not join the server: Invites are paused"));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.links.join_confirm_open; }));
    post(h, msg::CancelJoinServer{});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.links.join_confirm_open && s.links.join_preview_name.empty(); }));
    // Accepting a confirmation without a code does nothing. Signed in, the live lists keep
    // polling, so only join requests are counted.
    const auto joins = [&] {
        const auto all = h.backend().requests();
        return std::ranges::count_if(all, [](const fx::RecordedRequest& r) { return r.target.starts_with("/servers/join"); });
    };
    const auto before = joins();
    post(h, msg::ConfirmJoinServer{});
    settle(h);
    EXPECT_EQ(joins(), before);

    // A link of the form the client copies carries an invite code: it joins with it.
    post(h, msg::OpenLink{"ozmira://join/inv-1"});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.links.join_confirm_open && s.links.join_preview_invite_code == "inv-1";
    }));
    post(h, msg::ConfirmJoinServer{});
    ASSERT_TRUE(toast_is(h, "Joined server"));
    EXPECT_TRUE(store(h, [](fx::ServersState& s) { return is_member(s, "1", "u-ann"); }));
}

TEST(ServersLoop, TheIconIsPickedThroughTheDialogAndUploaded) {
    auto desktop = std::make_shared<quorvane::testing::ScriptedDesktop>();
    OwnerOnServer o(desktop);
    ASSERT_TRUE(o.ready());
    auto& h = o.h;
    std::filesystem::create_directories(h.data_dir());
    const auto small = h.data_dir() / "Logo.PNG";
    const auto big = h.data_dir() / "big.jpg";
    std::ofstream(small, std::ios::binary) << std::string(10, 'p');
    std::ofstream(big, std::ios::binary) << std::string(2'097'153, 'b');

    // A dialog closed without a choice leaves everything as it was.
    desktop->choose(std::nullopt);
    post(h, msg::PickServerIcon{});
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return desktop->dialogs_shown() == 1; }));
    settle(h);
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return !s.servers.server_icon_busy && !s.servers.server_line && s.servers.servers[0].icon_url.empty();
    }));
    EXPECT_EQ(desktop->last_filter()->extensions, (std::vector<std::string>{"png", "jpg", "jpeg"}));

    desktop->choose(big);
    post(h, msg::PickServerIcon{});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return said(s) == q::ServerCause::IconTooLarge; }));

    desktop->choose(small);
    post(h, msg::PickServerIcon{});
    ASSERT_TRUE(toast_is(h, "Server icon updated"));
    EXPECT_EQ(desktop->dialogs_shown(), 3);
    const std::string url = h.read([](const q::AppState& s) { return s.servers.servers[0].icon_url; });
    const auto key = store(h, [](fx::ServersState& s) { return s.servers[0].value("icon_storage_key", ""); });
    EXPECT_EQ(url, h.backend().base_url() + "/files/" + key);
    // The new picture is fetched at once, not with some later delivery of the server list.
    EXPECT_TRUE(h.wait_for([&](const q::AppState& s) {
        const auto bytes = s.images.image_cache.find(url);
        return bytes != s.images.image_cache.end() && *bytes->second == std::vector<std::uint8_t>(10, 'p');
    }));
    std::string uploaded_type;
    h.backend().with_data([&](fx::BackendData& d) { uploaded_type = d.world.files[key].content_type; });
    EXPECT_EQ(uploaded_type, "image/png");
}

TEST(ServersLoop, ChannelMuteIsSentForAnHourAndAFailureShowsOnTheErrorLine) {
    OwnerOnServer o;
    ASSERT_TRUE(o.ready());
    auto& h = o.h;
    post(h, msg::SelectChannel{"c-1"});
    post(h, msg::ToggleChannelMute{});
    ASSERT_TRUE(toast_is(h, "Channel muted for 1h"));
    const auto mutes = store(h, [](fx::ServersState& s) { return s.mutes; });
    ASSERT_EQ(mutes.size(), 1u);
    EXPECT_EQ(mutes[0].value("scope", ""), "conversation");
    EXPECT_EQ(mutes[0].value("targetId", ""), "c-1");
    EXPECT_EQ(mutes[0].value("duration_ms", 0.0), 3'600'000.0);

    // Whichever way the next toggle goes, the backend refuses it, and the line says which it refused.
    h.backend().answer("POST", "/prefs/mutes", fx::Reply::json({{"error", "Mutes are down"}}, 500));
    h.backend().answer("DELETE", "/prefs/mutes/{}/{}", fx::Reply::json({{"error", "Mutes are down"}}, 500));
    h.backend().clear_requests();
    post(h, msg::ToggleChannelMute{});
    // The line is shared with what the channel's key says, which may come first.
    EXPECT_TRUE(h.wait_for([](const q::AppState& s) {
        const auto line = q::status::chat_text(s);
        return line == "Could not mute the channel: Mutes are down" ||
               line == "Could not unmute the channel: Mutes are down";
    }));
    const auto asked = h.backend().requests();
    const bool unmuted = std::ranges::any_of(asked, [](const fx::RecordedRequest& r) { return r.method == "DELETE" && r.target.starts_with("/prefs/mutes/"); });
    EXPECT_EQ(h.read([](const q::AppState& s) { return q::status::chat_text(s); }),
              unmuted ? "Could not unmute the channel: Mutes are down" : "Could not mute the channel: Mutes are down");
}

// With the backend stopped, a server and a channel asked for are not made, and the line says
// which was asked and that the network failed, never the transport's own words.
TEST(ServersLoop, ABackendThatIsGoneLeavesTheDialogsWithTheNetworkLine) {
    OwnerOnServer o;
    ASSERT_TRUE(o.ready());
    auto& h = o.h;
    post(h, msg::OpenServerSettings{});  // closed again: the channel form opens beside the list
    post(h, msg::OpenCreateChannel{});
    post(h, msg::NewChannelNameChanged{"news"});
    h.backend().go_away();
    post(h, msg::CreateChannel{});
    // A connection kept alive from before loses its answer; a new one is not reached. Either is
    // the network's failure, and says so.
    const auto unreached = [](q::ServerCause cause) {
        return [cause](const q::AppState& s) {
            using Cause = q::client::Failure::Cause;
            const auto& line = s.servers.server_line;
            return line && line->cause == cause && line->failure.kind == q::client::Failure::Kind::Network &&
                   (line->failure.cause == Cause::Unreached || line->failure.cause == Cause::AnswerLost);
        };
    };
    ASSERT_TRUE(h.wait_for(unreached(q::ServerCause::ChannelCreateFailed)));
    EXPECT_EQ(h.read([](const q::AppState& s) { return q::status::server_area_text(s); }),
              "Could not create the channel: Network error \u2014 check your connection and try again");
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.servers.create_channel_open && s.servers.new_channel_name == "news"; }));

    post(h, msg::OpenAddServer{});
    post(h, msg::NewServerNameChanged{"Lost"});
    post(h, msg::CreateServer{});
    ASSERT_TRUE(h.wait_for(unreached(q::ServerCause::CreateFailed)));
    EXPECT_EQ(h.read([](const q::AppState& s) { return q::status::server_area_text(s); }),
              "Could not create the server: Network error \u2014 check your connection and try again");
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.servers.add_server_open && s.servers.new_server_name == "Lost"; }));
    EXPECT_EQ(store(h, [](fx::ServersState& s) { return s.servers.size(); }), 1u);
    EXPECT_EQ(store(h, [](fx::ServersState& s) { return s.channels.size(); }), 2u);
}

TEST(ServersLoop, AChannelMessageReachesTheServersOtherMember) {
    OwnerOnServer owner;
    // Both clients before either signs in: the data folder is the newest client's, so each
    // account's identity is made and found there (the channel's key is sealed to it).
    LoopHarness ben(client_of(owner.h));
    ASSERT_TRUE(owner.ready());
    ASSERT_TRUE(sign_in(ben, "ben", "pw-ben"));
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) { return s.servers.servers.size() == 1; }));
    post(ben, msg::SelectServer{owner.server});
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) { return s.servers.channels.size() == 2; }));
    post(ben, msg::SelectChannel{"c-1"});
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) { return s.conversations.selected_conversation_id == "c-1"; }));

    post(owner.h, msg::SelectChannel{"c-1"});
    // The channel's key first: a channel message never goes out in clear.
    ASSERT_TRUE(owner.h.wait_for([](const q::AppState& s) {
        return s.conversations.selected_conversation_id == "c-1" && s.crypto.group_keys && s.crypto.group_keys->get("c-1");
    }));
    owner.h.post(q::StateMsg{q::MessagesMsg{msg::MainViewInput2Changed{"hello #general"}}});
    owner.h.post(q::StateMsg{q::MessagesMsg{msg::SubmitComposer{}}});
    const auto has_it = [](const q::AppState& s) {
        return std::ranges::any_of(s.conversations.messages, [](const q::api::Message& m) { return m.body == "hello #general"; });
    };
    // Stored sealed, then announced to the clients as the backend does.
    ASSERT_TRUE(owner.h.wait_for([&](const q::AppState&) {
        bool sealed = false;
        owner.h.backend().with_data([&](fx::BackendData& d) {
            if (d.world.messages["c-1"].empty()) return;
            const auto& record = d.world.messages["c-1"].back().record;
            sealed = record.value("encrypted", false) && record.value("body", "") != "hello #general";
        });
        return sealed;
    }));
    owner.h.backend().push_socket_text(R"({"type":"message.new","channel":"c-1"})");
    ASSERT_TRUE(owner.h.wait_for(has_it));
    EXPECT_TRUE(ben.wait_for(has_it));
    EXPECT_FALSE(owner.h.read([](const q::AppState& s) { return s.conversations.chat_line.has_value(); }));
}

TEST(ServersLoop, OwnRightsFollowTheSelectedServerWithTheSettingsClosed) {
    LoopHarness h(world_of({{{"u-ann", "ann", "pw-ann"}}, {{"u-ben", "ben", "pw-ben"}}}));
    // Ann owns one server and is a plain member of Ben's, whose everyone role may only send (the
    // backend's own bit 16).
    store(h, [](fx::ServersState& s) {
        s.servers.push_back({{"id", "srv-b"}, {"name", "Ben's"}, {"owner_id", "u-ben"}, {"invite_code", "inv-b"}});
        s.members.push_back({{"server_id", "srv-b"}, {"user_id", "u-ben"}});
        s.members.push_back({{"server_id", "srv-b"}, {"user_id", "u-ann"}});
        s.roles.push_back({{"id", "r-b"}, {"server_id", "srv-b"}, {"name", "everyone"}, {"position", 0},
                           {"permissions", 16}});
        return 0;
    });
    ASSERT_TRUE(sign_in(h, "ann", "pw-ann"));
    post(h, msg::NewServerNameChanged{"Mine"});
    post(h, msg::CreateServer{});
    ASSERT_TRUE(toast_is(h, "Server created"));
    announce(h);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.servers.size() == 2; }));
    const auto mine = store(h, [](fx::ServersState& s) { return s.servers.back().value("id", ""); });

    // The owner holds every right, "Manage channels" among them, without opening the settings.
    post(h, msg::SelectServer{mine});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.my_permissions == 511; }));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.servers.server_settings_open; }));

    // On the other server the owner's rights go at once, and that server's own arrive.
    post(h, msg::SelectServer{"srv-b"});
    std::uint32_t on_arrival = 511;
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        if (s.servers.selected_server_id != "srv-b") return false;
        on_arrival = s.servers.my_permissions;
        return true;
    }));
    EXPECT_EQ(on_arrival & q::api::permission::manage_channels, 0u);
    const auto member = q::api::permission::send_messages | q::api::permission::always_granted;
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return s.servers.my_permissions == member; }));
}

// The member column of a large server, scrolled from top to bottom: each set of rows in view is
// looked up once, the rows keep what came, and the cache of presence never holds more than its
// limit (the shipped one) however many members passed through the view.
TEST(ServersLoop, PresenceIsLookedUpForTheRowsInViewIntoABoundedCache) {
    constexpr int members = 2'500;
    LoopHarness h(world_of({{"u-ann", "ann", "pw-ann"}}));
    // The friend suggestions (every member, as this backend answers) look their first rows up
    // each time the friend lists refresh, which the sign-in's own presence notice does a quiet
    // period later, during the scroll on a slow machine: none here, so every look-up counted is
    // the column's.
    h.backend().answer("GET", "/friends/suggestions", fx::Reply::json({{"suggestions", Json::array()}}));
    h.backend().with_data([&](fx::BackendData& d) {
        auto& store = d.world.server_store;
        store.servers.push_back({{"id", "srv-big"}, {"name", "Big"}, {"owner_id", "u-ann"}, {"invite_code", "inv-big"}});
        store.members.push_back({{"server_id", "srv-big"}, {"user_id", "u-ann"}, {"role_ids", Json::array()}});
        for (int i = 0; i < members; ++i) {
            const std::string id = "m" + std::to_string(10000 + i);
            d.world.add_user(id, id, "", {});
            store.members.push_back({{"server_id", "srv-big"}, {"user_id", id}, {"role_ids", Json::array()}});
            d.presence[id] = {{"user_id", id}, {"last_seen_at", 1'000'000 + i}};
        }
    });
    ASSERT_TRUE(sign_in(h, "ann", "pw-ann"));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.servers.servers.empty(); }));
    h.post(q::ServersMsg{msg::SelectServer{"srv-big"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.members.size() == members + 1; }));
    const auto ids = h.read([](const q::AppState& s) {
        std::vector<std::string> out;
        for (const auto& m : s.servers.members) out.push_back(m.user_id);
        return out;
    });
    const auto presence_requests = [&] {
        return std::ranges::count_if(h.backend().requests(), [](const fx::RecordedRequest& r) {
            return r.target.starts_with("/presence/m");
        });
    };
    // The column's list came without a look-up of its own.
    const auto baseline = presence_requests();
    EXPECT_EQ(baseline, 0);

    const auto scroll_start = std::chrono::steady_clock::now();
    for (std::size_t first = 0; first < ids.size(); first += q::members_in_view_limit) {
        std::vector<std::string> view;
        for (std::size_t i = first; i < std::min(ids.size(), first + q::members_in_view_limit); ++i) view.push_back(ids[i]);
        h.post(q::ServersMsg{msg::MembersInView{view}});
        const std::string& last = ids[std::min(ids.size(), first + q::members_in_view_limit) - 1];
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
            return s.servers.presence_asked.empty() && s.servers.presence_cache.contains(last);
        })) << first;
        EXPECT_LE(h.read([](const q::AppState& s) { return s.servers.presence_cache.size(); }), q::presence_cache_limit);
    }
    // Each member once; only the presence watch's period, should it pass while scrolling, asks
    // the rows then in view again.
    std::set<std::string> asked;
    for (const auto& r : h.backend().requests())
        if (r.target.starts_with("/presence/m")) asked.insert(r.target);
    EXPECT_EQ(asked.size(), static_cast<std::size_t>(members));
    const auto after_scroll = presence_requests();
    const auto periods = (std::chrono::steady_clock::now() - scroll_start) / q::subscriptions::shipped_timing.period;
    EXPECT_LE(after_scroll - baseline, members + periods * static_cast<std::ptrdiff_t>(q::members_in_view_limit));
    h.read([&](const q::AppState& s) {
        EXPECT_EQ(s.servers.presence_cache.size(), q::presence_cache_limit);
        EXPECT_EQ(s.servers.presence_order.size(), q::presence_cache_limit);
        // What came stays beside the rows, also for those the cache let go.
        for (const auto& m : s.servers.members) {
            if (m.user_id == "u-ann") continue;
            EXPECT_EQ(q::update::member_seen(s.servers, m.user_id).last_seen_at, 1'000'000 + std::stoi(m.user_id.substr(1)) - 10000)
                << m.user_id;
        }
        return 0;
    });
    // Rows named again are not asked about again while the cache holds them.
    std::vector<std::string> again(ids.end() - 50, ids.end());
    h.post(q::ServersMsg{msg::MembersInView{again}});
    h.post(q::ServersMsg{msg::MembersInView{again}});
    EXPECT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.presence_asked.empty(); }));
    EXPECT_EQ(presence_requests(), after_scroll);
}

// A member who comes online while their presence is on its way: that answer was read before the
// change, so the notice naming them asks again once it came, and the row shows them online
// rather than offline until the period asks again.
TEST(ServersLoop, ANoticeOfAMemberWhoseLookUpIsOnItsWayAsksAgainOnceItCame) {
    LoopHarness h(world_of({{"u-ann", "ann", "pw-ann"}}));
    h.backend().with_data([&](fx::BackendData& d) {
        add_few_server(d);
        auto& store = d.world.server_store;
        d.world.add_user("m-late", "late", "", {});
        store.members.push_back({{"server_id", "srv-few"}, {"user_id", "m-late"}, {"role_ids", Json::array()}});
        d.presence["m-late"] = {{"user_id", "m-late"}, {"status", "offline"}, {"last_seen_at", 1'000}};
    });
    // Every look-up counted is the column's (the friend suggestions look up on their own).
    h.backend().answer("GET", "/friends/suggestions", fx::Reply::json({{"suggestions", Json::array()}}));
    ASSERT_TRUE(open_few_server(h, 2));
    const auto asked = [&] {
        return std::ranges::count_if(h.backend().requests(), [](const fx::RecordedRequest& r) { return r.target == "/presence/m-late"; });
    };

    h.backend().hold_until_released("GET", "/presence/{}");
    h.post(q::ServersMsg{msg::MembersInView{{"m-late"}}});
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return asked() == 1; }));
    // Read as offline; then the member comes online, and the notice (with a new name) is taken in.
    const std::int64_t now = q::util::now_millis();
    h.backend().with_data([&](fx::BackendData& d) {
        d.presence["m-late"] = {{"user_id", "m-late"}, {"status", "online"}, {"last_seen_at", now}};
    });
    h.backend().push_socket_text(R"({"type":"presence","payload":{"user_id":"m-late","display_name":"Late Again"}})");
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return std::ranges::any_of(s.servers.members, [](const q::api::Member& m) { return m.display_name == "Late Again"; });
    }));
    // The answer read before the change comes: the member is asked again, and that answer shows.
    h.backend().release_held();
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return asked() == 2; }));
    // The second request is counted as it arrives, a moment before its reply is held: released
    // until the member shows online.
    const auto shown_online = [&] {
        return h.read([](const q::AppState& s) {
            return s.servers.presence_asked.empty() &&
                   q::seen_online(q::update::member_seen(s.servers, "m-late"), q::util::now_millis());
        });
    };
    bool online = false;
    for (int i = 0; i < 100 && !online; ++i) {
        h.backend().release_held();
        online = shown_online();
        if (!online) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(online);
    EXPECT_EQ(asked(), 2);
}

// The period asks the rows in view again, but a member whom a notice named since its last tick
// was looked up for it: the next tick leaves them out, the one after asks again, and so does the
// first tick after the socket went, which notices may have missed.
TEST(ServersLoop, ThePeriodLeavesOutARowInViewWhomANoticeHadLookedUp) {
    auto options = world_of({{"u-ann", "ann", "pw-ann"}});
    options.timing.period = std::chrono::seconds(2);
    LoopHarness h(options);
    h.backend().with_data([&](fx::BackendData& d) {
        add_few_server(d);
        for (const char* id : {"m-told", "m-still"}) {
            d.world.add_user(id, id, "", {});
            d.world.server_store.members.push_back({{"server_id", "srv-few"}, {"user_id", id}, {"role_ids", Json::array()}});
            d.presence[id] = {{"user_id", id}, {"status", "offline"}, {"last_seen_at", 1'000}};
        }
    });
    // Every look-up counted is the column's (the friend suggestions look up on their own).
    h.backend().answer("GET", "/friends/suggestions", fx::Reply::json({{"suggestions", Json::array()}}));
    ASSERT_TRUE(open_few_server(h, 3));
    h.post(q::ServersMsg{msg::MembersInView{{"m-told", "m-still"}}});
    const auto looked_up = [&](const std::string& id) {
        return std::ranges::count_if(h.backend().requests(), [&](const fx::RecordedRequest& r) { return r.target == "/presence/" + id; });
    };
    // No notice names the second row: each look-up of it is a tick's. Each step starts right after
    // one, so no tick comes while a notice is taken in.
    const auto next_tick = [&] {
        const auto still = looked_up("m-still");
        const bool ticked = h.wait_for([&](const q::AppState& s) {
            return looked_up("m-still") > still && s.servers.presence_asked.empty();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return ticked;
    };
    // The member's status changes, told; returns once the look-up it asked for showed it.
    const auto told = [&](const char* status, q::MemberSaid shown) {
        const auto before = looked_up("m-told");
        h.backend().with_data([&](fx::BackendData& d) { d.presence["m-told"]["status"] = status; });
        h.backend().push_socket_text(R"({"type":"presence","payload":{"user_id":"m-told"}})");
        return h.wait_for([&](const q::AppState& s) {
            return looked_up("m-told") > before && s.servers.presence_asked.empty() &&
                   q::update::member_seen(s.servers, "m-told").said == shown;
        });
    };
    // The rows' first look-ups, then a tick's.
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return looked_up("m-still") > 0 && s.servers.presence_asked.empty(); }));
    ASSERT_TRUE(next_tick());
    const auto asked = looked_up("m-told");
    ASSERT_TRUE(told("online", q::MemberSaid::online));
    EXPECT_EQ(looked_up("m-told"), asked + 1) << "the notice's own look-up";
    ASSERT_TRUE(next_tick());
    EXPECT_EQ(looked_up("m-told"), asked + 1) << "the tick leaves the member out";
    ASSERT_TRUE(next_tick());
    EXPECT_EQ(looked_up("m-told"), asked + 2) << "the one after asks again";

    // The socket goes after a notice: the next tick asks for the member all the same.
    ASSERT_TRUE(told("offline", q::MemberSaid::offline));
    const auto before_gone = looked_up("m-told");
    h.backend().close_sockets();
    ASSERT_TRUE(next_tick());
    EXPECT_GT(looked_up("m-told"), before_gone);
}

// A friend renames themselves on their own client: the backend tells it as a presence notice
// naming them and nothing more, and their friend row, member row and direct conversation follow
// from one read of the friends list, the member list not read for it. A co-member who is no
// friend follows at the next member frame.
TEST(ServersLoop, AFriendsNewNameReachesEveryRowFromOneReadOfTheFriendsList) {
    LoopHarness ann(world_of({{{"u-ann", "ann", "pw-ann"}}, {{"u-ben", "ben", "pw-ben"}}, {{"u-cy", "cy", "pw-cy"}}}));
    ann.backend().with_data([&](fx::BackendData& d) {
        add_few_server(d);
        for (const char* id : {"u-ben", "u-cy"})
            d.world.server_store.members.push_back({{"server_id", "srv-few"}, {"user_id", id}, {"role_ids", Json::array()}});
        d.world.befriend("u-ann", "u-ben");
        d.world.conversations.push_back({"c-ann-ben", "direct", "", {"u-ann", "u-ben"}, 1.0, {}, 0});
    });
    LoopHarness ben(client_of(ann));
    ASSERT_TRUE(open_few_server(ann, 3));
    ASSERT_TRUE(sign_in(ben, "ben", "pw-ben"));
    const auto name_in = [](const q::AppState& s, std::string_view id) {
        const auto m = std::ranges::find(s.servers.members, id, &q::api::Member::user_id);
        return m == s.servers.members.end() ? std::string() : m->display_name;
    };
    // Ben's sign-in publishes his key, which the backend tells Ann as a notice naming him: its read
    // of the friends list is over once his key shows, before the rename is counted.
    ASSERT_TRUE(ann.wait_for([&](const q::AppState& s) {
        return s.friends.friends.size() == 1 && name_in(s, "u-ben") == "ben" && ann.backend().open_sockets() >= 2 &&
               !s.friends.friends.front().public_key.empty();
    }));
    const auto reads = [&](std::string_view target) {
        return std::ranges::count_if(ann.backend().requests(),
                                     [&](const fx::RecordedRequest& r) { return r.method == "GET" && r.target == target; });
    };
    const auto friends_before = reads("/friends"), members_before = reads("/servers/srv-few");

    ben.post(q::SettingsMsg{msg::OpenUserSettings{}});
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) { return s.settings_window.user_settings_open; }));
    ben.post(q::SettingsMsg{msg::ProfileInput1Changed{"Ben Climber"}});
    ben.post(q::SettingsMsg{msg::SaveProfile{}});
    ASSERT_TRUE(ben.wait_for([](const q::AppState& s) { return s.settings_window.settings_notice == q::Notice{"Profile saved", false}; }));
    ASSERT_TRUE(ann.wait_for([&](const q::AppState& s) {
        const auto direct = std::ranges::find(s.conversations.conversations, "c-ann-ben", &q::api::Conversation::conversation_id);
        return s.friends.friends.front().display_name == "Ben Climber" && name_in(s, "u-ben") == "Ben Climber" &&
               direct != s.conversations.conversations.end() && direct->title == "Ben Climber";
    }));
    EXPECT_EQ(reads("/friends"), friends_before + 1);
    EXPECT_EQ(reads("/servers/srv-few"), members_before);

    // Cy is no friend of Ann's: her row follows the member frame her server's change brings.
    ann.backend().with_data([](fx::BackendData& d) { d.world.users["u-cy"]["display_name"] = "Cy Belay"; });
    ann.backend().push_socket_text(R"({"type":"member.updated","payload":{"server_id":"srv-few","user_id":"u-cy"}})");
    ASSERT_TRUE(ann.wait_for([&](const q::AppState& s) { return name_in(s, "u-cy") == "Cy Belay"; }));
    EXPECT_EQ(reads("/friends"), friends_before + 1);
}

namespace {

//! A member list of `ids`, each with its own last-seen time.
std::vector<q::api::Member> member_rows(const std::vector<std::pair<std::string, std::int64_t>>& ids) {
    std::vector<q::api::Member> rows;
    for (const auto& [id, seen] : ids) {
        q::api::Member m;
        m.user_id = id;
        m.display_name = id.empty() ? "nameless" : id;
        m.last_seen_at = seen;
        rows.push_back(std::move(m));
    }
    return rows;
}

std::vector<std::int64_t> column_of(LoopHarness& h) {
    return h.read([](const q::AppState& s) {
        std::vector<std::int64_t> out;
        for (std::size_t i = 0; i < s.servers.member_times.last_seen.size(); ++i)
            out.push_back(s.servers.member_times.last_seen[i].last_seen_at);
        return out;
    });
}

}  // namespace

// A member list with an id on two rows and two empty ids, longer than the table of places starts,
// then another list in its place: each id answers for its first row (its time, a notice, what a
// look-up brings), every row of an id takes the time known of it from the list before and from
// the cache, and an id of no row asks for nothing.
TEST(ServersLoop, EachIdOfAMemberListAnswersForItsFirstRow) {
    LoopHarness h(world_of({{"u-ann", "ann", "pw-ann"}}));
    h.backend().with_data([&](fx::BackendData& d) {
        add_few_server(d);
        d.presence["m-twice"] = {{"user_id", "m-twice"}, {"last_seen_at", 7'000}};
    });
    ASSERT_TRUE(open_few_server(h, 1));
    const auto last_seen = [&](const std::string& id) {
        return h.read([&](const q::AppState& s) { return q::update::member_seen(s.servers, id).last_seen_at; });
    };
    const auto load = [&](const std::vector<q::api::Member>& rows) {
        h.post(q::ResultMsg{msg::MembersLoaded{rows, "srv-few"}});
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return s.servers.members.rows() == rows; }));
    };

    static_assert(q::member_places_min_slots < 48);
    std::vector<std::pair<std::string, std::int64_t>> first;
    for (int i = 0; i < 48; ++i) first.emplace_back("p" + std::to_string(i), 1'000 + i);
    first[3] = {"m-twice", 100};
    first[10] = {"m-twice", 900};
    first[5] = {"", 50};
    first[12] = {"", 60};
    load(member_rows(first));
    const struct {
        const char* id;
        std::int64_t seen;
    } answers[] = {{"m-twice", 100}, {"", 50}, {"p7", 1'007}, {"p47", 1'047}, {"nobody", 0}, {"p48", 0}};
    for (const auto& a : answers) EXPECT_EQ(last_seen(a.id), a.seen) << a.id;
    EXPECT_EQ(column_of(h)[10], 900);

    // A look-up's time goes to the id's first row alone, and into the cache; so does the time of
    // a user of no row.
    h.post(q::ResultMsg{msg::MemberPresenceLooked{"srv-few", {{"m-twice", {500}}, {"q-cached", {800}}}}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::update::member_seen(s.servers, "m-twice").last_seen_at == 500; }));
    EXPECT_EQ(column_of(h)[3], 500);
    EXPECT_EQ(column_of(h)[10], 900);

    // Another list: its rows of an id each take the latest time known, from their record, the
    // cache or the first row of that id in the list before.
    std::vector<std::pair<std::string, std::int64_t>> second;
    for (int i = 0; i < 40; ++i) second.emplace_back("r" + std::to_string(i), 0);
    second[0] = {"m-twice", 0};
    second[20] = {"m-twice", 2'000};
    second[1] = {"", 0};
    second[15] = {"", 0};
    second[5] = {"q-cached", 900};
    second[25] = {"q-cached", 0};
    second[30] = {"p7", 0};
    second[31] = {"new", 0};
    load(member_rows(second));
    const auto column = column_of(h);
    ASSERT_EQ(column.size(), second.size());
    const std::pair<std::size_t, std::int64_t> rows[] = {{0, 500}, {20, 2'000}, {1, 50}, {15, 50}, {5, 900},
                                                          {25, 800}, {30, 1'007}, {31, 0}, {2, 0}};
    for (const auto& [row, seen] : rows) EXPECT_EQ(column[row], seen) << row;
    EXPECT_EQ(last_seen("p4"), 0);  // of the list before only

    // A notice of an id of no row asks for nothing; one of a member asks, and what comes reaches
    // the first row of the id.
    const auto asked = [&](const std::string& target) {
        return std::ranges::count_if(h.backend().requests(), [&](const fx::RecordedRequest& r) { return r.target == target; });
    };
    h.post(q::ResultMsg{msg::MemberPresenceNoticed{"srv-few", "nobody"}});
    h.post(q::ResultMsg{msg::MemberPresenceNoticed{"srv-few", "m-twice"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::update::member_seen(s.servers, "m-twice").last_seen_at == 7'000; }));
    EXPECT_EQ(column_of(h)[0], 7'000);
    EXPECT_EQ(column_of(h)[20], 2'000);
    EXPECT_EQ(asked("/presence/m-twice"), 1);
    EXPECT_EQ(asked("/presence/nobody"), 0);
}

// What the backend said of a member, against the times member lists give later: its "offline"
// holds over a list of the same time and gives way to a later sign of life; its "online" holds
// over a later time; the signed-in user's own row shows online whatever came of them.
TEST(ServersLoop, TheBackendsWordOnAMemberHoldsUntilALaterSignOfLife) {
    LoopHarness h(world_of({{"u-ann", "ann", "pw-ann"}}));
    h.backend().with_data([&](fx::BackendData& d) {
        add_few_server(d);
    });
    ASSERT_TRUE(open_few_server(h, 1));
    using q::MemberSaid;
    const std::int64_t now = q::util::now_millis();
    // Each list another: a newcomer at its end.
    int lists = 0;
    const auto load = [&](std::int64_t listed) {
        const auto rows = member_rows({{"u-ann", 0}, {"p-off", listed}, {"p-on", listed}, {"p-quiet", listed},
                                       {"p-new" + std::to_string(++lists), 0}});
        h.post(q::ResultMsg{msg::MembersLoaded{rows, "srv-few"}});
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return s.servers.members.rows() == rows; }));
    };
    const auto seen = [&](const std::string& id) {
        return h.read([&](const q::AppState& s) { return q::update::member_seen(s.servers, id); });
    };
    load(now - 1'000);
    h.post(q::ResultMsg{msg::MemberPresenceLooked{
        "srv-few", {{"u-ann", {1, MemberSaid::offline}}, {"p-off", {now - 1'000, MemberSaid::offline}},
                    {"p-on", {now - 200'000, MemberSaid::online}}, {"p-quiet", {now - 1'000}}}}});
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return q::update::member_seen(s.servers, "p-off").said == MemberSaid::offline; }));
    const struct {
        const char* id;
        q::MemberSeen after_look_up, after_same_list, after_later_list;
        bool online_at_last;
    } cases[] = {
        {"u-ann", {1, MemberSaid::online}, {1, MemberSaid::online}, {1, MemberSaid::online}, true},
        {"p-off", {now - 1'000, MemberSaid::offline}, {now - 1'000, MemberSaid::offline}, {now, MemberSaid::nothing}, true},
        {"p-on", {now - 200'000, MemberSaid::online}, {now - 1'000, MemberSaid::online}, {now, MemberSaid::online}, true},
        {"p-quiet", {now - 1'000}, {now - 1'000}, {now}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(seen(c.id), c.after_look_up) << c.id;
        EXPECT_EQ(q::seen_online(seen(c.id), now), c.id != std::string("p-off")) << c.id;
    }
    load(now - 1'000);
    for (const auto& c : cases) EXPECT_EQ(seen(c.id), c.after_same_list) << c.id;
    load(now);
    for (const auto& c : cases) {
        EXPECT_EQ(seen(c.id), c.after_later_list) << c.id;
        EXPECT_EQ(q::seen_online(seen(c.id), now), c.online_at_last) << c.id;
    }
}
