// The live lists against the loopback backend: the subscription set started by the registry on
// the real runtime, frames pushed from the backend's WebSocket side, requests recorded on its
// HTTP side, and every delivered message applied by the reducer.
#include "rt/subscriptions/live_lists.hpp"
#include "rt/subscriptions/call_state.hpp"
#include "rt/subscriptions/typing.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "loopback_backend.hpp"
#include "net/peer/invite_waits.hpp"
#include "rt/subscription_registry.hpp"
#include "rt/subscriptions/subscription_set.hpp"
#include "runtime/runtime.hpp"
#include "state/update/reduce.hpp"
#include "util/log.hpp"

namespace q = quorvane;
using namespace std::chrono_literals;
using q::fixtures::Json;
using q::fixtures::Reply;
using q::subscriptions::LiveTiming;

namespace {

// Short periods so that nothing here waits a shipped period through.
constexpr LiveTiming fast_lists{.period = 1h, .quiet = 60ms, .cap = 150ms, .rate_limit_pause = 1s,
                          .reconnect_delay = 50ms};

// What the backend's list routes answer; tests change it while the lists run.
struct Lists {
    std::mutex m;
    Json friends = Json::array();
    std::map<std::string, Json> messages;  // conversation id -> REST messages, newest first
    std::map<std::string, Json> servers;   // server id -> server detail with its channels

    void set(const std::function<void(Lists&)>& f) {
        std::lock_guard lock(m);
        f(*this);
    }
};

Json message(const std::string& id) { return {{"id", id}, {"author_id", "u-f1"}, {"body", "hi " + id}}; }

// The backend's records of the calls that ring in: the call's id to its caller and status; an
// id it does not hold is refused as the backend refuses it.
struct CallRecords {
    std::mutex m;
    std::map<std::string, std::pair<std::string, std::string>> calls;

    void serve(q::fixtures::LoopbackBackend& backend) {
        backend.route("GET", "/calls/{}", [this](const q::fixtures::Request& r, q::fixtures::BackendData&) {
            std::lock_guard lock(m);
            const auto it = calls.find(r.params[0]);
            if (it == calls.end()) return Reply::json({{"error", "Call not found"}}, 404);
            return Reply::json({{"call", {{"id", it->first}, {"caller_id", it->second.first}, {"status", it->second.second}}}});
        });
    }
    void set(const std::string& id, std::string caller, std::string status) {
        std::lock_guard lock(m);
        calls[id] = {std::move(caller), std::move(status)};
    }
};

// The network loop reduced to what the lists need: the state, the registry and the reducer, run
// on the test thread; the subscriptions run on the real runtime.
class LiveLists : public ::testing::Test {
protected:
    LiveLists() {
        backend.with_data([](q::fixtures::BackendData& d) { d.world.add_user("u-me", "me", "tok"); });
        backend.route("GET", "/friends", [this](const q::fixtures::Request&, q::fixtures::BackendData&) {
            std::lock_guard lock(lists.m);
            return Reply::json({{"friends", lists.friends}});
        });
        backend.route("GET", "/conversations/{}/messages",
                      [this](const q::fixtures::Request& r, q::fixtures::BackendData&) {
                          std::lock_guard lock(lists.m);
                          auto it = lists.messages.find(r.params[0]);
                          return Reply::json({{"messages", it == lists.messages.end() ? Json::array() : it->second}});
                      });
        backend.route("GET", "/servers/{}", [this](const q::fixtures::Request& r, q::fixtures::BackendData&) {
            std::lock_guard lock(lists.m);
            auto it = lists.servers.find(r.params[0]);
            return it == lists.servers.end() ? Reply::text(404, "no server") : Reply::json(it->second);
        });
        client = std::make_shared<q::client::ApiClient>(runtime.executor(), backend.base_url());
        q::client::set_session_token(*client, "tok");
        state.connection.client = client;
        q::api::AuthSession session;
        session.user_id = "u-me";
        session.token = "tok";
        session.email_verified = true;
        state.connection.session = session;
        state.crypto.vault_loaded = true;  // the sign-in's job loaded the account's keys
    }
    ~LiveLists() override {
        for (auto& [key, handle] : running) handle.abort();
        runtime.shutdown();
    }

    void reconcile() {
        q::rt::reconcile_subscriptions(running, q::app::subscriptions(state, ends.first, fast_lists), runtime.executor(),
                                       restarts);
    }
    void apply(q::StateMsg msg) {
        q::update::reduce(state, std::move(msg));
        reconcile();
    }
    //! Applies delivered messages until `done` holds for the state.
    bool until(const std::function<bool(const q::AppState&)>& done, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (auto msg = ends.second.try_recv()) apply(std::move(*msg));
            if (done(state)) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
    }
    std::size_t requests_to(std::string_view prefix) {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.method == "GET" && r.target.starts_with(prefix);
        return n;
    }
    void push(const Json& frame) { backend.push_socket_text(frame.dump()); }
    bool socket_open() {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (backend.open_sockets() == 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    Lists lists;
    CallRecords records;
    q::fixtures::LoopbackBackend backend;
    q::runtime::Runtime runtime{2};
    q::client::ApiHandle client;
    std::pair<q::AppSender, q::runtime::Receiver<q::StateMsg>> ends = q::runtime::make_channel<q::StateMsg>();
    q::AppState state;
    q::rt::RunningSubscriptions running;
    q::rt::RestartMemory restarts;
};

std::size_t message_count(const q::AppState& s) { return s.conversations.messages.size(); }

TEST_F(LiveLists, TheStateFollowsTheBackendsLists) {
    lists.set([](Lists& l) {
        l.friends = Json::array({{{"user_id", "u-f1"}, {"username", "ann"}, {"presence", "online"}}});
        l.messages["c1"] = Json::array({message("m1")});
    });
    state.conversations.selected_conversation_id = "c1";
    state.conversations.selected_conversation_kind = "group";
    reconcile();
    ASSERT_TRUE(until([](const q::AppState& s) { return s.friends.friends.size() == 1 && message_count(s) == 1; }));
    EXPECT_EQ(state.friends.friends[0].user_id, "u-f1");

    // A new message on the backend, announced on the socket: the list follows without a tick.
    ASSERT_TRUE(socket_open());
    lists.set([](Lists& l) { l.messages["c1"] = Json::array({message("m2"), message("m1")}); });
    push({{"type", "message.new"}, {"channel", "c1"}});
    ASSERT_TRUE(until([](const q::AppState& s) { return message_count(s) == 2; }));
    EXPECT_EQ(state.conversations.messages[1].id, "m2");  // oldest first

    // Signing out stops every list: nothing more is fetched, whatever the socket says.
    state.connection.session.reset();
    reconcile();
    EXPECT_EQ(running.count("friends-subscription"), 0u);
    EXPECT_EQ(running.count("messages-subscription:c1"), 0u);
    const auto fetched = requests_to("/conversations/c1/messages");
    push({{"type", "message.new"}, {"channel", "c1"}});
    std::this_thread::sleep_for(fast_lists.cap * 2);
    EXPECT_EQ(requests_to("/conversations/c1/messages"), fetched);
}

// Frames sent while the socket was away are lost: every list fetches again once it is back.
TEST_F(LiveLists, AReconnectRefetchesEveryList) {
    state.conversations.selected_conversation_id = "c1";
    reconcile();
    ASSERT_TRUE(socket_open());
    ASSERT_TRUE(until([&](const q::AppState&) {
        return requests_to("/friends") >= 1 && requests_to("/conversations/c1/messages") >= 2;
    }));
    std::this_thread::sleep_for(fast_lists.cap);
    const auto friends = requests_to("/friends");
    const auto messages = requests_to("/conversations/c1/messages");
    backend.close_sockets();
    // Back: the first frame after the reconnect, even one none of these lists cares about, refreshes them.
    ASSERT_TRUE(until([&](const q::AppState&) { return backend.open_sockets() > 0; }, 10s));
    // Frames are pushed until the lists have refreshed: one sent while the client is still
    // between its opening handshake and its first read may come before the count changed.
    auto last_push = std::chrono::steady_clock::now() - 1s;
    ASSERT_TRUE(until([&](const q::AppState&) {
        if (std::chrono::steady_clock::now() - last_push > 200ms) {
            push({{"type", "voice.join"}, {"channel", "elsewhere"}});
            last_push = std::chrono::steady_clock::now();
        }
        return requests_to("/friends") > friends && requests_to("/conversations/c1/messages") >= messages + 2;
    }, 10s));
}

// Pinned rows carry their text as a snippet: the pins list shows it, not an empty line.
TEST_F(LiveLists, PinnedMessagesArriveWithTheirText) {
    lists.set([](Lists& l) {
        auto pinned = message("m2");
        pinned["pinned"] = true;
        l.messages["c1"] = Json::array({pinned, message("m1")});
    });
    state.conversations.selected_conversation_id = "c1";
    reconcile();
    ASSERT_TRUE(until([](const q::AppState& s) { return s.conversations.pinned_messages.size() == 1; }));
    const auto& pin = state.conversations.pinned_messages[0];
    EXPECT_EQ(pin.id, "m2");
    EXPECT_EQ(pin.body, "hi m2");
    EXPECT_EQ(pin.kind, "text");
    EXPECT_TRUE(pin.pinned);
}

TEST_F(LiveLists, ABurstOfFramesGivesOneFetchAndOtherConversationsNone) {
    lists.set([](Lists& l) { l.messages["c1"] = Json::array({message("m1")}); });
    state.conversations.selected_conversation_id = "c1";
    reconcile();
    ASSERT_TRUE(until([](const q::AppState& s) { return message_count(s) == 1; }));
    ASSERT_TRUE(socket_open());
    ASSERT_TRUE(until([&](const q::AppState&) { return requests_to("/conversations/c1/messages") == 2; }));
    // Messages and pins both asked once: two requests to the one path.
    const auto before = requests_to("/conversations/c1/messages");

    for (int i = 0; i < 5; ++i) push({{"type", "message.new"}, {"channel", "c1"}});
    ASSERT_TRUE(until([&](const q::AppState&) { return requests_to("/conversations/c1/messages") >= before + 2; }));
    std::this_thread::sleep_for(fast_lists.cap * 2);
    EXPECT_EQ(requests_to("/conversations/c1/messages"), before + 2);  // one each for messages and pins

    for (const char* type : {"message.new", "reactions.x", "message"}) {
        push({{"type", type}, {"channel", type == std::string("message.new") ? "c2" : "c1"}});
    }
    std::this_thread::sleep_for(fast_lists.cap * 2);
    EXPECT_EQ(requests_to("/conversations/c1/messages"), before + 2);
}

TEST_F(LiveLists, ASwitchOfConversationDropsTheRepliesFetchedForTheOldOne) {
    lists.set([](Lists& l) {
        l.messages["c1"] = Json::array({message("old")});
        l.messages["c2"] = Json::array({message("new1"), message("new2")});
    });
    state.conversations.selected_conversation_id = "c1";
    reconcile();
    // Hold the first reply for c1 back, as if it were still queued when the user switched.
    std::optional<q::StateMsg> held;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!held && std::chrono::steady_clock::now() < deadline) {
        auto m = ends.second.try_recv();
        if (!m) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        const auto* r = std::get_if<q::ResultMsg>(&*m);
        if (r && std::holds_alternative<q::msg::MessagesLoaded>(*r)) held = std::move(*m);
    }
    ASSERT_TRUE(held);
    state.conversations.selected_conversation_id = "c2";
    reconcile();
    EXPECT_EQ(running.count("messages-subscription:c1"), 0u);
    apply(std::move(*held));
    EXPECT_TRUE(state.conversations.messages.empty());
    ASSERT_TRUE(until([](const q::AppState& s) { return message_count(s) == 2; }));
    EXPECT_EQ(state.conversations.messages[0].id, "new2");
}

TEST_F(LiveLists, ServerListsFollowTheSelectedServerAndIgnoreOtherServersEvents) {
    auto server = [](const std::string& id, const std::string& channel) {
        return Json{{"id", id},
                    {"owner_id", "u-me"},
                    {"channels", Json::array({{{"id", channel}, {"name", channel}, {"type", "text"}}})}};
    };
    lists.set([&](Lists& l) {
        l.servers["s1"] = server("s1", "general");
        l.servers["s2"] = server("s2", "lobby");
    });
    state.servers.selected_server_id = "s1";
    reconcile();
    ASSERT_TRUE(until([](const q::AppState& s) { return s.servers.channels.size() == 1; }));
    EXPECT_EQ(state.servers.channels[0].name, "general");
    ASSERT_TRUE(socket_open());
    // The server's lists read its detail together, through one request or a few.
    ASSERT_TRUE(until([&](const q::AppState&) { return requests_to("/servers/s1") >= 1; }));
    std::this_thread::sleep_for(fast_lists.cap);
    const auto before = requests_to("/servers/s1");

    // Another server's event wakes none of the lists of s1.
    push({{"type", "channel.created"}, {"payload", {{"server_id", "s2"}}}});
    push({{"type", "server.updated"}, {"payload", {{"server_id", "s2"}, {"serverId", "s1"}}}});
    std::this_thread::sleep_for(fast_lists.cap * 2);
    EXPECT_EQ(requests_to("/servers/s1"), before);

    // Choosing s2: the lists of s1 stop and a late reply for s1 is not shown under s2.
    state.servers.selected_server_id = "s2";
    reconcile();
    apply(q::ResultMsg{q::msg::ChannelsLoaded{{}, "s1"}});
    ASSERT_TRUE(until([](const q::AppState& s) {
        return s.servers.channels.size() == 1 && s.servers.channels[0].name == "lobby";
    }));
    EXPECT_EQ(running.count("channels-subscription:s1"), 0u);
}

// A server's lists read its detail at once and soon after each frame naming the server (a
// member who joins, a role given, a role renamed), but not on their period while the socket stays
// open, since every change of the detail is told; with the socket away, the period reads it again.
TEST_F(LiveLists, AServersDetailIsReadWhenAChangeIsToldNotOnThePeriod) {
    auto member = [](const std::string& id, Json roles = Json::array()) {
        return Json{{"user_id", id}, {"username", id}, {"display_name", id}, {"role_ids", std::move(roles)}};
    };
    auto detail = [&](Json members, const std::string& role_name) {
        return Json{{"server", {{"id", "s1"}, {"name", "Hall"}, {"owner_id", "u-me"}}},
                    {"members", std::move(members)},
                    {"roles", Json::array({{{"id", "r1"}, {"server_id", "s1"}, {"name", role_name}, {"position", 1}}})}};
    };
    lists.set([&](Lists& l) { l.servers["s1"] = detail(Json::array({member("u-me")}), "mods"); });
    state.connection.session->email_verified = false;  // only the tasks started here read the server
    state.servers.selected_server_id = "s1";
    LiveTiming timing = fast_lists;
    timing.period = 100ms;
    std::vector<q::runtime::TaskHandle> tasks;
    for (const char* list : {"members-subscription", "roles-subscription"})
        tasks.push_back(q::runtime::spawn(
            runtime.executor(), q::subscriptions::watch_list(client, ends.first, *q::subscriptions::live_query(list, "s1"), timing)));
    ASSERT_TRUE(until([](const q::AppState& s) { return s.servers.members.size() == 1 && s.servers.roles.size() == 1; }));
    ASSERT_TRUE(socket_open());
    // The first period after the socket opened reads once more (the first reads began without
    // it); then nothing while nothing changes, over five periods.
    std::this_thread::sleep_for(400ms);
    const auto settled = requests_to("/servers/s1");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(requests_to("/servers/s1"), settled);

    struct Step {
        const char* name;
        Json detail;
        Json frame;
        std::function<bool(const q::AppState&)> shown;
    };
    const Step steps[] = {
        {"a member joins", detail(Json::array({member("u-me"), member("u-ann")}), "mods"),
         {{"type", "member.join"}, {"payload", {{"server_id", "s1"}, {"user_id", "u-ann"}}}},
         [](const q::AppState& s) { return s.servers.members.size() == 2; }},
        {"a member is given a role", detail(Json::array({member("u-me"), member("u-ann", Json::array({"r1"}))}), "mods"),
         {{"type", "member.updated"}, {"payload", {{"server_id", "s1"}, {"user_id", "u-ann"}}}},
         [](const q::AppState& s) {
             for (const auto& m : s.servers.members)
                 if (m.user_id == "u-ann") return m.roles.size() == 1;
             return false;
         }},
        {"a role is renamed", detail(Json::array({member("u-me"), member("u-ann", Json::array({"r1"}))}), "keepers"),
         {{"type", "server.updated"}, {"payload", {{"server_id", "s1"}}}},
         [](const q::AppState& s) { return s.servers.roles.size() == 1 && s.servers.roles[0].name == "keepers"; }},
    };
    for (const auto& step : steps) {
        lists.set([&](Lists& l) { l.servers["s1"] = step.detail; });
        push(step.frame);
        EXPECT_TRUE(until(step.shown)) << step.name;
    }

    // The socket away: what it would have told is lost, and the period reads again.
    std::this_thread::sleep_for(300ms);
    const auto told = requests_to("/servers/s1");
    backend.close_sockets();
    EXPECT_TRUE(until([&](const q::AppState&) { return requests_to("/servers/s1") > told; }, 3s));
    for (auto& t : tasks) t.abort();
}

// A presence notice without a name may be a renaming, which no frame of the server tells: for a
// member in view who is not a friend, the member list reads the detail again at its next period.
// Out of view, or a friend (whose name comes with the friends list), it reads nothing.
TEST_F(LiveLists, AMemberInViewNoticedWithoutANameIsReadAgainAtTheNextPeriod) {
    auto detail = [](const std::string& ann, const std::string& bob, const std::string& cid) {
        Json members = Json::array();
        for (const auto& [id, name] : {std::pair{"u-me", std::string("me")}, {"u-ann", ann}, {"u-bob", bob}, {"u-cid", cid}})
            members.push_back({{"user_id", id}, {"username", id}, {"display_name", name}, {"role_ids", Json::array()}});
        return Json{{"server", {{"id", "s1"}, {"name", "Hall"}, {"owner_id", "u-me"}}}, {"members", std::move(members)}};
    };
    lists.set([&](Lists& l) {
        l.friends = Json::array({{{"user_id", "u-bob"}, {"username", "bob"}, {"display_name", "bob"}}});
        l.servers["s1"] = detail("ann", "bob", "cid");
    });
    state.servers.selected_server_id = "s1";
    LiveTiming timing = fast_lists;
    timing.period = 100ms;
    q::rt::reconcile_subscriptions(running, q::app::subscriptions(state, ends.first, timing), runtime.executor(), restarts);
    ASSERT_TRUE(until([](const q::AppState& s) { return s.servers.members.size() == 4 && s.friends.friends.size() == 1; }));
    apply(q::ServersMsg{q::msg::MembersInView{{"u-me", "u-ann", "u-bob"}}});  // Cid is further down
    ASSERT_TRUE(socket_open());
    std::this_thread::sleep_for(400ms);
    const auto settled = requests_to("/servers/s1");
    const auto name_of = [](const q::AppState& s, std::string_view id) {
        for (const auto& m : s.servers.members)
            if (m.user_id == id) return m.display_name;
        return std::string();
    };

    lists.set([&](Lists& l) { l.servers["s1"] = detail("ann", "Bobby", "Cidney"); });
    push({{"type", "presence"}, {"payload", {{"user_id", "u-cid"}}}});
    push({{"type", "presence"}, {"payload", {{"user_id", "u-bob"}}}});
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(requests_to("/servers/s1"), settled);
    EXPECT_EQ(name_of(state, "u-cid"), "cid");

    lists.set([&](Lists& l) { l.servers["s1"] = detail("Annie", "Bobby", "Cidney"); });
    push({{"type", "presence"}, {"payload", {{"user_id", "u-ann"}}}});
    EXPECT_TRUE(until([&](const q::AppState& s) { return name_of(s, "u-ann") == "Annie"; }));
    EXPECT_EQ(name_of(state, "u-cid"), "Cidney");  // the read brings every row
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(requests_to("/servers/s1"), settled + 1);  // once: the mark is taken by the read
}

TEST_F(LiveLists, ARateLimitPausesTheListForItsPeriod) {
    q::log::Capture log;
    backend.answer("GET", "/friends", Reply::text(429, "slow down"));
    auto query = *q::subscriptions::live_query("friends-subscription");
    LiveTiming timing = fast_lists;
    timing.period = 100ms;
    auto task = q::runtime::spawn(runtime.executor(),
                                  q::subscriptions::watch_list(client, ends.first, std::move(query), timing));
    ASSERT_TRUE(until([&](const q::AppState&) { return requests_to("/friends") == 1; }));
    // Ticks every 100 ms during the pause of 1 s ask nothing.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(requests_to("/friends"), 1u);
    EXPECT_NE(log.text().find("[net] friends:listFriends rate-limited (429) — backing off 1s\n"), std::string::npos)
        << log.text();
    backend.clear_answers();
    // Once the pause is over the list asks every 100 ms: a test thread that a loaded machine (or a
    // sanitizer build) holds back may first look after the third request.
    ASSERT_TRUE(until([&](const q::AppState&) { return requests_to("/friends") >= 2; }));
    task.abort();
}

// socialStats, suggestPeople and admin:listUsers answer a refusal with an error reply: a 429 pauses
// them all the same.
TEST_F(LiveLists, ListsThatReplyWithAnErrorPauseAfterA429Too) {
    q::log::Capture log;
    backend.answer("GET", "/friends/stats", Reply::json({{"message", "slow down"}}, 429));
    LiveTiming timing = fast_lists;
    timing.period = 100ms;
    auto task = q::runtime::spawn(runtime.executor(),
                                  q::subscriptions::watch_list(client, ends.first,
                                                               *q::subscriptions::live_query("social-stats-subscription"), timing));
    ASSERT_TRUE(until([&](const q::AppState&) { return requests_to("/friends/stats") == 1; }));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(requests_to("/friends/stats"), 1u);
    EXPECT_NE(log.text().find("[net] friends:socialStats rate-limited (429) — backing off 1s\n"), std::string::npos)
        << log.text();
    task.abort();
}

// The pause the client ships: 120 s, so a frame a moment later asks nothing.
TEST_F(LiveLists, TheShippedRateLimitPauseIsTwoMinutes) {
    EXPECT_EQ(q::subscriptions::shipped_timing.rate_limit_pause, 120s);
    EXPECT_EQ(q::subscriptions::shipped_timing.period, 30s);
    EXPECT_EQ(q::subscriptions::shipped_timing.quiet, 400ms);
    EXPECT_EQ(q::subscriptions::shipped_timing.cap, 1s);
    EXPECT_EQ(q::subscriptions::shipped_timing.reconnect_delay, 1s);
    EXPECT_EQ(q::subscriptions::shipped_timing.presence_refresh, 30s);
    EXPECT_EQ(q::AppState{}.presence_refresh, q::subscriptions::shipped_timing.presence_refresh);
    q::log::Capture log;
    backend.answer("GET", "/friends", Reply::text(429, "slow down"));
    auto task = q::runtime::spawn(runtime.executor(), q::subscriptions::watch_list(
                                                          client, ends.first, *q::subscriptions::live_query("friends-subscription")));
    ASSERT_TRUE(until([&](const q::AppState&) { return requests_to("/friends") == 1; }));
    ASSERT_TRUE(socket_open());
    push({{"type", "friend_request.created"}});
    std::this_thread::sleep_for(1500ms);  // past the shipped debounce
    EXPECT_EQ(requests_to("/friends"), 1u);
    EXPECT_NE(log.text().find("backing off 120s\n"), std::string::npos) << log.text();
    task.abort();
}

// The call frames drive the current call; the periodic look finds none on this backend.
TEST_F(LiveLists, TheCurrentCallFollowsItsFrames) {
    records.serve(backend);
    records.set("c1", "u-ann", "ringing");
    records.set("c2", "u-eve", "ringing");
    records.set("c3", "u-ann", "ringing");
    state.connection.session->email_verified = false;  // only the task started here follows the call
    auto task = q::runtime::spawn(runtime.executor(), q::subscriptions::watch_my_call(client, ends.first, fast_lists));
    ASSERT_TRUE(socket_open());
    // A frame for a call the backend does not hold rings nothing.
    push({{"type", "call.incoming"}, {"payload", {{"call_id", "c9"}, {"peer_display_name", "Mal"}}}});
    push({{"type", "call.incoming"}, {"payload", {{"call_id", "c1"}, {"peer_display_name", "Ann"}}}});
    ASSERT_TRUE(until([](const q::AppState& s) { return s.calls.my_call && s.calls.my_call->status == "ringing"; }));
    EXPECT_EQ(state.calls.my_call->call_id, "c1");
    EXPECT_EQ(state.calls.my_call->peer_display_name, "Ann");
    EXPECT_EQ(state.calls.my_call->peer_user_id, "u-ann");
    push({{"type", "call.answered"}, {"payload", {{"callId", "c1"}}}});
    ASSERT_TRUE(until([](const q::AppState& s) { return s.calls.my_call && s.calls.my_call->status == "active"; }));
    // Another call's end, and another caller ringing in, leave the active call alone.
    push({{"type", "call.ended"}, {"payload", {{"call_id", "c0"}}}});
    push({{"type", "call.incoming"}, {"payload", {{"call_id", "c2"}}}});
    // Ann ringing again: her old call is over on her side, and the new one rings.
    push({{"type", "call.incoming"}, {"payload", {{"call_id", "c3"}, {"peer_display_name", "Ann"}}}});
    ASSERT_TRUE(until([](const q::AppState& s) { return s.calls.my_call && s.calls.my_call->call_id == "c3"; }));
    EXPECT_EQ(state.calls.my_call->status, "ringing");
    push({{"type", "call.ended"}, {"payload", {{"call_id", "c3"}}}});
    ASSERT_TRUE(until([](const q::AppState& s) { return !s.calls.my_call; }));
    EXPECT_EQ(requests_to("/calls/c2"), 1u);
    task.abort();
}

// A backend that keeps no call records refuses the look-up with words of its own: the call still
// rings, its caller unknown.
TEST_F(LiveLists, ACallRingsWhereTheBackendKeepsNoCallRecords) {
    backend.route("GET", "/calls/{}", [](const q::fixtures::Request&, q::fixtures::BackendData&) {
        return Reply::json({{"error", "Cannot GET /calls"}}, 404);
    });
    state.connection.session->email_verified = false;
    auto task = q::runtime::spawn(runtime.executor(), q::subscriptions::watch_my_call(client, ends.first, fast_lists));
    ASSERT_TRUE(socket_open());
    push({{"type", "call.incoming"}, {"payload", {{"call_id", "c1"}, {"peer_display_name", "Ann"}}}});
    ASSERT_TRUE(until([](const q::AppState& s) { return s.calls.my_call && s.calls.my_call->status == "ringing"; }));
    EXPECT_EQ(state.calls.my_call->peer_display_name, "Ann");
    EXPECT_EQ(state.calls.my_call->peer_user_id, "");
    task.abort();
}

// Frames lost while the socket was down: the ringing call is asked for again once it is back.
TEST_F(LiveLists, ARingingCallIsCheckedAgainAfterAReconnect) {
    records.serve(backend);
    records.set("c1", "u-ann", "ringing");
    state.connection.session->email_verified = false;
    auto task = q::runtime::spawn(runtime.executor(), q::subscriptions::watch_my_call(client, ends.first, fast_lists));
    ASSERT_TRUE(socket_open());
    push({{"type", "call.incoming"}, {"payload", {{"call_id", "c1"}}}});
    ASSERT_TRUE(until([](const q::AppState& s) { return s.calls.my_call && s.calls.my_call->call_id == "c1"; }));

    // Answered on another device meanwhile: the call stands, as the record has it.
    records.set("c1", "u-ann", "active");
    backend.close_sockets();
    ASSERT_TRUE(until([](const q::AppState& s) { return s.calls.my_call && s.calls.my_call->status == "active"; }));
    // Then ended while the socket was down again.
    ASSERT_TRUE(socket_open());
    records.set("c1", "u-ann", "ended");
    backend.close_sockets();
    ASSERT_TRUE(until([](const q::AppState& s) { return !s.calls.my_call; }));

    task.abort();
}

TEST_F(LiveLists, TypingNamesOthersForFiveSecondsAfterTheirLatestFrame) {
    state.connection.session->email_verified = false;  // only the task started here watches the typing
    state.conversations.selected_conversation_id = "c1";
    const q::subscriptions::TypingTiming timing{.tick = 20ms, .expiry = 300ms};
    auto task = q::runtime::spawn(runtime.executor(),
                                  q::subscriptions::watch_typing(client, ends.first, "c1", "u-me", timing));
    ASSERT_TRUE(socket_open());
    push({{"type", "typing"}, {"channel", "c1"}, {"payload", {{"user_id", "u-me"}, {"display_name", "Me"}}}});
    push({{"type", "typing"}, {"channel", "c2"}, {"payload", {{"user_id", "u-x"}, {"display_name", "Xa"}}}});
    push({{"type", "typing"}, {"channel", "c1"}, {"payload", {{"user", {{"id", "u-b"}, {"name", "bob"}}}}}});
    push({{"type", "typing"}, {"channel", "c1"}, {"payload", {{"userId", "u-a"}, {"displayName", "Ann"}}}});
    ASSERT_TRUE(until([](const q::AppState& s) { return s.conversations.typing_users.size() == 2; }));
    EXPECT_EQ(state.conversations.typing_users, (std::vector<std::string>{"Ann", "bob"}));
    ASSERT_TRUE(until([](const q::AppState& s) { return s.conversations.typing_users.empty(); }, 2s));
    task.abort();
    // A late list of a conversation no longer open is not shown under the new one.
    state.conversations.selected_conversation_id = "c2";
    apply(q::ResultMsg{q::msg::SubscriptionSelectEvent{{"Ann"}, "c1"}});
    EXPECT_TRUE(state.conversations.typing_users.empty());
}

// A typist who comes after the line has been empty a while still goes at the expiry after their
// latest frame: the ticks that drop names keep their schedule while the watch rests.
TEST_F(LiveLists, TypingAfterAQuietSpellStillExpires) {
    state.connection.session->email_verified = false;  // only the task started here watches the typing
    const q::subscriptions::TypingTiming timing{.tick = 20ms, .expiry = 200ms};
    auto task = q::runtime::spawn(runtime.executor(),
                                  q::subscriptions::watch_typing(client, ends.first, "c1", "u-me", timing));
    state.conversations.selected_conversation_id = "c1";
    ASSERT_TRUE(socket_open());
    for (const char* name : {"Ann", "Bea"}) {
        push({{"type", "typing"}, {"channel", "c1"}, {"payload", {{"user_id", std::string("u-") + name}, {"display_name", name}}}});
        ASSERT_TRUE(until([&](const q::AppState& s) { return s.conversations.typing_users == std::vector<std::string>{name}; }))
            << name;
        ASSERT_TRUE(until([](const q::AppState& s) { return s.conversations.typing_users.empty(); }, 2s)) << name;
        std::this_thread::sleep_for(150ms);  // quiet: nobody on the line
    }
    task.abort();
}

TEST(TypingTicks, TheNextTickKeepsTheSchedule) {
    using q::subscriptions::next_tick_after;
    const auto t0 = q::runtime::Clock::now();
    struct Case {
        const char* name;
        q::runtime::Clock::duration due, now, next;  // from t0
    };
    const Case cases[] = {
        {"still to come", 1s, 300ms, 1s},
        {"due now", 1s, 1s, 2s},
        {"just past", 1s, 1001ms, 2s},
        {"several passed while resting", 1s, 7500ms, 8s},
        {"on a later tick exactly", 1s, 5s, 6s},
    };
    for (const auto& c : cases) EXPECT_EQ(next_tick_after(t0 + c.due, t0 + c.now, 1s) - t0, c.next) << c.name;
}

TEST(InviteWaits, ListenersAreToldWhatMayMakeAWaitFreshWhileTheyHoldOn) {
    q::peer::InviteWaits waits;
    int told = 0;
    auto held = waits.listen([&] { ++told; });
    waits.renew("u1");  // no wait of u1 to renew
    waits.linked("u1");
    EXPECT_EQ(told, 0);
    waits.waiting("u1");
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(waits.fresh("u1"));
    waits.renew("u1");
    EXPECT_EQ(told, 2);
    waits.met_other_key();
    EXPECT_EQ(told, 3);
    waits.linked("u1");  // nothing comes to hold by it
    EXPECT_EQ(told, 3);
    held.reset();
    waits.waiting("u2");
    waits.met_other_key();
    EXPECT_EQ(told, 3);
}

// A guest's invite watch asks between its periods only while a wait of its host is fresh, and it
// looks at the wait only once told that one began or was renewed: resting, it looks at nothing.
TEST_F(LiveLists, AnInviteWatchLooksAtItsWaitOnlyOnceTold) {
    backend.route("GET", "/conversations/{}/peer-invites", [](const q::fixtures::Request&, q::fixtures::BackendData&) {
        return Reply::json({{"invites", Json::array()}});
    });
    auto waits = std::make_shared<q::peer::InviteWaits>();
    auto query = q::subscriptions::peer_invite_query("c1", "u-host", waits);
    auto looks = std::make_shared<std::atomic<int>>(0);
    query.eager = [fresh = query.eager, looks] {
        ++*looks;
        return fresh();
    };
    LiveTiming timing = fast_lists;
    timing.eager_period = 20ms;
    auto task = q::runtime::spawn(runtime.executor(), q::subscriptions::watch_list(client, ends.first, std::move(query), timing));
    const auto asked = [&] { return requests_to("/conversations/c1/peer-invites"); };
    ASSERT_TRUE(until([&](const q::AppState&) { return asked() == 1; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(asked(), 1u);
    EXPECT_LE(looks->load(), 1);  // the first look, which found no wait

    waits->waiting("u-host");
    ASSERT_TRUE(until([&](const q::AppState&) { return asked() >= 3; }, 2s));

    waits->linked("u-host");
    std::this_thread::sleep_for(100ms);  // the look that finds it linked
    const auto asked_linked = asked();
    const int looked = looks->load();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(asked(), asked_linked);
    EXPECT_EQ(looks->load(), looked);
    task.abort();
}

// Decoded as the socket decodes them: the cases name the frames the backend sends.
std::optional<q::api::RealtimeFrame> decoded(const Json& frame) { return q::api::read_realtime_frame(frame.dump()); }

TEST(CallFrames, WhatEachFrameDoesToTheCurrentCall) {
    using q::api::MyCall;
    auto frame = [](std::string type, Json payload) {
        return std::get<q::api::CallSignal>(*decoded({{"type", std::move(type)}, {"payload", std::move(payload)}}));
    };
    const MyCall ringing{"c1", false, "ringing", "Ann", "sdp"};
    const MyCall active{"c1", false, "active", "Ann", "sdp"};
    using Check = q::subscriptions::CallRecordCheck;
    const Check gone{Check::Kind::Gone};
    const Check from_ann{Check::Kind::Found, "u-ann", "ringing"};
    MyCall with_ann = active;
    with_ann.peer_user_id = "u-ann";
    MyCall ringing_from_ann{"c2", false, "ringing", "", "", "u-ann"};
    struct Case {
        const char* name;
        std::optional<MyCall> current;
        q::api::CallSignal frame;
        std::optional<std::optional<MyCall>> after;  // none: nothing posted
        Check record{};  // what the call's record said of a call ringing in
    };
    const Case cases[] = {
        {"incoming", {}, frame("call.incoming", {{"callId", "c1"}, {"callerDisplayName", "Ann"}, {"offerSdp", "sdp"}}),
         std::optional<MyCall>(ringing)},
        {"incoming, other keys", {}, frame("call.incoming", {{"call_id", "c1"}, {"peer_display_name", "Ann"}, {"offer_sdp", "sdp"}}),
         std::optional<MyCall>(ringing)},
        {"incoming without a name", {}, frame("call.incoming", {{"call_id", "c1"}}),
         std::optional<MyCall>(MyCall{"c1", false, "ringing", "", ""})},
        {"second ring during a call", active, frame("call.incoming", {{"call_id", "c2"}}), std::nullopt},
        {"ring of the current call", active, frame("call.incoming", {{"call_id", "c1"}}),
         std::optional<MyCall>(MyCall{"c1", false, "ringing", "", ""})},
        {"answered without a call", {}, frame("call.answered", {{"call_id", "c1"}}), std::nullopt},
        {"answered", ringing, frame("call.answered", nullptr), std::optional<MyCall>(active)},
        {"another call answered", ringing, frame("call.answered", {{"callId", "c0"}}), std::nullopt},
        {"ended", active, frame("call.ended", {{"call_id", "c1"}}), std::optional<MyCall>()},
        {"declined", ringing, frame("call.declined", nullptr), std::optional<MyCall>()},
        {"ended without a call", {}, frame("call.ended", nullptr), std::nullopt},
        {"another call ended", active, frame("call.ended", {{"call_id", "c0"}}), std::nullopt},
        {"a candidate of the current call", active, frame("call.ice", {{"call_id", "c1"}, {"candidate", "{}"}}),
         std::nullopt},
        {"incoming the backend does not hold", {}, frame("call.incoming", {{"call_id", "c1"}}), std::nullopt, gone},
        {"incoming names its caller", {}, frame("call.incoming", {{"call_id", "c2"}}),
         std::optional<MyCall>(ringing_from_ann), from_ann},
        {"incoming answered elsewhere by now", {}, frame("call.incoming", {{"call_id", "c1"}}),
         std::optional<MyCall>(MyCall{"c1", false, "active", "", "", "u-ann"}), Check{Check::Kind::Found, "u-ann", "active"}},
        {"the peer of the call rings again", with_ann, frame("call.incoming", {{"call_id", "c2"}}),
         std::optional<MyCall>(ringing_from_ann), from_ann},
        {"another caller during the call", with_ann, frame("call.incoming", {{"call_id", "c2"}}), std::nullopt,
         Check{Check::Kind::Found, "u-eve", "ringing"}},
        {"a caller not known during a call", active, frame("call.incoming", {{"call_id", "c2"}}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(q::subscriptions::apply_call_frame(c.current, c.frame, c.record), c.after) << c.name;
}

TEST(TypingTable, NamesSortedOnceAndOwnFramesDropped) {
    q::subscriptions::TypingTable t("c1", "me");
    const auto t0 = q::runtime::Clock::now();
    auto typing = [](std::string user_id, std::string name = {}, std::string channel = "c1") {
        return q::api::TypingNotice{std::move(channel), {std::move(user_id), std::move(name)}};
    };
    EXPECT_TRUE(t.take(typing("u1", "bob"), t0));
    EXPECT_TRUE(t.take(typing("u2", "Ann"), t0));
    EXPECT_TRUE(t.take(typing("u3", "Ann"), t0 + 2s));
    EXPECT_FALSE(t.take(typing("me", "me"), t0));
    EXPECT_FALSE(t.take(typing("u4", "u4", "c2"), t0));
    EXPECT_EQ(t.names(), (std::vector<std::string>{"Ann", "bob"}));
    EXPECT_FALSE(t.expire(t0 + 4999ms, 5s));
    EXPECT_TRUE(t.expire(t0 + 5s, 5s));  // u1 and u2 go; u3 typed later
    EXPECT_EQ(t.names(), (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(q::subscriptions::shipped_typing_timing.expiry, 5s);
    EXPECT_EQ(q::subscriptions::shipped_typing_timing.tick, 1s);
}

// Each list of the table, started for "s1", against the frames that should and should not wake it.
TEST(LiveListFilters, WhichFramesWakeWhichList) {
    auto frame = [](std::string type, std::string channel = {}, Json payload = nullptr) {
        Json f{{"type", std::move(type)}, {"channel", std::move(channel)}, {"payload", std::move(payload)}};
        return decoded(f);
    };
    struct Case {
        const char* list;
        std::optional<q::api::RealtimeFrame> frame;
        bool wakes;
    };
    const Case cases[] = {
        {"friends-subscription", frame("friend_request."), true},
        {"friends-subscription", frame("presence"), true},
        // Presence changes no request, counter, block or suggestion: none is read for it.
        {"blocked-subscription", frame("presence"), false},
        {"requests-subscription", frame("presence"), false},
        {"outgoing-requests-subscription", frame("presence"), false},
        {"social-stats-subscription", frame("presence"), false},
        {"suggestions-subscription", frame("presence"), false},
        {"suggestions-subscription", frame("presence", {}, Json{{"user_id", "u7"}}), false},
        {"social-stats-subscription", frame("friend_request.accepted"), true},
        {"suggestions-subscription", frame("friend_request.accepted"), true},
        {"blocked-subscription", frame("friend_request.accepted"), true},
        {"friends-subscription", frame("member.join"), false},
        {"conversations-subscription", frame("message.new"), true},
        {"conversations-subscription", frame("message.newer"), false},
        {"conversations-subscription", frame("message.edited"), false},
        {"conversations-subscription", frame("member.anything"), true},
        {"conversations-subscription", frame("channel.x"), true},
        {"conversations-subscription", frame("server.updated"), false},
        {"servers-subscription", frame("member.join"), true},
        {"servers-subscription", frame("member.role"), false},
        {"servers-subscription", frame("server.updated"), true},
        {"channels-subscription", frame("member.", {}, Json{{"server_id", "s1"}}), true},
        {"channels-subscription", frame("channel.x", {}, Json{{"server_id", "s2"}}), false},
        {"roles-subscription", frame("channel.x", {}, Json{{"server_id", "s2"}, {"serverId", "s1"}}), false},
        {"my-perms-subscription", frame("channel.x", {}, Json{{"serverId", "s1"}}), true},
        {"channels-subscription", frame("channel.x", {}, Json{{"server_id", 7}}), true},
        {"channels-subscription", frame("channel.x", {}, Json::array()), true},
        {"channels-subscription", frame("presence"), false},
        {"members-subscription", frame("presence", "anything"), true},
        // One user's presence is the look-up of that user, not a whole list again.
        {"members-subscription", frame("presence", {}, Json{{"user_id", "u7"}}), false},
        {"friends-subscription", frame("presence", {}, Json{{"user_id", "u7"}}), false},
        {"friends-subscription", frame("presence", {}, Json{{"user", {{"id", "u7"}, {"display_name", "Ann"}}}}), false},
        {"members-subscription", frame("server.updated", {}, Json{{"server_id", "s2"}}), false},
        {"messages-subscription", frame("message.new", "s1"), true},
        {"pins-subscription", frame("reaction.added", "s1"), true},
        {"messages-subscription", frame("message.new", "s10"), false},
        {"messages-subscription", frame("voice.join", "s1"), false},
        {"voice-users-subscription", frame("voice.join", "s1"), true},
        {"voice-users-subscription", frame("voice.leave", "s2"), false},
        {"admin-users-subscription", frame("presence"), false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.frame) << c.list;
        const auto query = q::subscriptions::live_query(c.list, "s1");
        ASSERT_TRUE(query) << c.list;
        const auto& notice = std::get<q::api::ChangeNotice>(*c.frame);
        EXPECT_EQ(q::api::wakes(notice, query->wakes, query->scope), c.wakes)
            << c.list << " " << static_cast<int>(notice.wakes) << " " << notice.conversation_id;
    }
    EXPECT_EQ(q::subscriptions::peer_invite_query("c1", "u1").wakes, q::api::Wakes::None);
    // The lists that read a server's detail skip their period while the socket stays; the rest
    // read on it as ever.
    for (const char* list : {"channels-subscription", "members-subscription", "roles-subscription", "my-perms-subscription"})
        EXPECT_TRUE(q::subscriptions::live_query(list, "s1")->told) << list;
    for (const char* list : {"friends-subscription", "servers-subscription", "conversations-subscription",
                             "messages-subscription", "suggestions-subscription", "voice-users-subscription"})
        EXPECT_FALSE(q::subscriptions::live_query(list, "s1")->told) << list;
}

// The list pauses by what the failure is, not by what its text says.
TEST(LiveListFilters, ARateLimitIsToldByItsKindNotItsText) {
    using Kind = q::client::Failure::Kind;
    auto failed = [](Kind kind, std::string text) {
        return q::client::Outcome(std::unexpected(q::client::Failure{kind, std::move(text)}));
    };
    // Filled in place (g++ 12 rule 3, docs/toolchain.md).
    auto error_reply = [](std::string message, unsigned status) {
        q::client::Outcome out{std::in_place};
        *out = q::api::BackendReply::error_message(std::move(message));
        out->refused_status = status;
        return out;
    };
    const struct {
        const char* name;
        q::client::Outcome outcome;
        bool paused;
    } cases[] = {
        {"rate limited", failed(Kind::RateLimited, "429: slow down"), true},
        {"rate limited, any text", failed(Kind::RateLimited, "slow down"), true},
        {"a text that starts with 429", failed(Kind::Network, "429 read failed"), false},
        {"refused otherwise", failed(Kind::Refused, "503: down"), false},
        {"an error reply of a 429", error_reply("slow down", 429), true},
        {"an error reply that says 429", error_reply("429", 0), false},
        {"a value", q::client::Outcome{std::in_place}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(q::subscriptions::is_rate_limited(c.outcome), c.paused) << c.name;
}

}  // namespace
