// The member column's road under load, as users take it: four clients of one account on the real
// loop and runtime, against one loopback backend, each switching between three large servers
// faster than their member lists load (the list of the server left is aborted mid-load: its
// detail, its presence batch, the live list's selects) and naming rows in view as the column
// does, while other threads keep the cores busy. Afterwards every client still shows the server
// it ended on, whole, with the presence of its rows in view.
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "every_route.hpp"
#include "loop_harness.hpp"
#include "state/update/member_presence.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

using namespace std::chrono_literals;

constexpr int members_per_server = 1'500;
constexpr std::array<const char*, 3> servers{"srv-a", "srv-b", "srv-c"};
constexpr std::size_t in_view = 60;

std::string member_id(int server, int i) { return "m" + std::to_string(server) + "-" + std::to_string(10000 + i); }
std::int64_t seen_of(int server, int i) { return 1'000'000 + server * 100'000 + i; }

LoopHarness::Options world() {
    LoopHarness::Options o;
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_every_route(b);
        b.with_data([](fx::BackendData& d) {
            d.world.add_user("u-ann", "ann", "", {{"email", "ann@example.org"}, {"email_verified", true}});
            d.world.passwords["u-ann"] = "pw-ann";
            auto& store = d.world.server_store;
            for (int s = 0; s < static_cast<int>(servers.size()); ++s) {
                store.servers.push_back({{"id", servers[s]}, {"name", std::string("Server ") + servers[s]},
                                         {"owner_id", "u-ann"}, {"invite_code", std::string("inv-") + servers[s]}});
                store.members.push_back({{"server_id", servers[s]}, {"user_id", "u-ann"}, {"role_ids", fx::Json::array()}});
                for (int i = 0; i < members_per_server; ++i) {
                    const std::string id = member_id(s, i);
                    d.world.add_user(id, id, "", {});
                    store.members.push_back({{"server_id", servers[s]}, {"user_id", id}, {"role_ids", fx::Json::array()}});
                    d.presence[id] = {{"user_id", id}, {"last_seen_at", seen_of(s, i)}};
                }
            }
        });
    };
    return o;
}

bool sign_in(LoopHarness& h) {
    if (!h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; })) return false;
    h.post(q::ConnectionMsg{msg::SetAuthMode{0}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{"ann"}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"pw-ann"}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    if (!h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); }, 30s)) return false;
    return h.wait_for([](const q::AppState& s) { return s.servers.servers.size() == servers.size(); }, 30s);
}

// The rows a column scrolled to `first` would name.
std::vector<std::string> view_of(int server, int first) {
    std::vector<std::string> ids;
    for (int i = first; i < first + static_cast<int>(in_view) && i < members_per_server; ++i)
        ids.push_back(member_id(server, i));
    return ids;
}

// Threads that keep cores busy until the test is done, as on a loaded machine: the workers are
// preempted at any point of their operations. A few, as the machine is shared with other work.
class BusyCores {
public:
    BusyCores() {
        for (int i = 0; i < 4; ++i)
            threads_.emplace_back([this] {
                volatile std::uint64_t spin = 0;
                while (!stop_.load(std::memory_order_relaxed)) spin = spin + 1;
            });
    }
    ~BusyCores() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace

TEST(MemberRoadStress, ClientsSwitchingServersMidLoadOnBusyCoresEndOnTheirLastServerWhole) {
    constexpr int clients = 4, switches = 60;
    std::vector<std::unique_ptr<LoopHarness>> h;
    h.push_back(std::make_unique<LoopHarness>(world()));
    for (int c = 1; c < clients; ++c) {
        LoopHarness::Options o;
        o.api_url = h.front()->backend().base_url();
        h.push_back(std::make_unique<LoopHarness>(std::move(o)));
    }
    for (auto& one : h) ASSERT_TRUE(sign_in(*one));

    std::array<int, clients> last{};
    {
        const BusyCores busy;
        std::vector<std::thread> users;
        for (int c = 0; c < clients; ++c) {
            users.emplace_back([&, c] {
                std::mt19937 random(static_cast<unsigned>(c + 1));
                int server = 0;
                for (int n = 0; n < switches; ++n) {
                    server = static_cast<int>(random() % servers.size());
                    h[c]->post(q::ServersMsg{msg::SelectServer{servers[server]}});
                    // The column names its rows at once and again as it scrolls, before the list is in.
                    h[c]->post(q::ServersMsg{msg::MembersInView{view_of(server, 0)}});
                    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 25));
                    h[c]->post(q::ServersMsg{msg::MembersInView{view_of(server, static_cast<int>(random() % 1400))}});
                    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 25));
                }
                last[c] = server;
            });
        }
        for (auto& u : users) u.join();
    }
    // The storm went down the road: lists asked and left, presence asked meanwhile. How many
    // lists went out depends on the machine: a switch made before its list was asked for asks
    // none. Each client's first switch asks one; more than that is a list left for another
    // (under the address sanitizer on eight cores, 5 or 6 lists for four clients' 60 switches
    // each).
    std::size_t lists = 0, lookups = 0;
    for (const auto& r : h.front()->backend().requests()) {
        if (r.target.starts_with("/servers/srv-")) ++lists;
        if (r.target.starts_with("/presence/m")) ++lookups;
    }
    EXPECT_GT(lists, std::size_t{clients});
    EXPECT_GE(lookups, std::size_t{clients * switches});

    for (int c = 0; c < clients; ++c) {
        SCOPED_TRACE("client " + std::to_string(c));
        const int server = last[c];
        const std::string id = servers[server];
        ASSERT_TRUE(h[c]->wait_for(
            [&](const q::AppState& s) {
                return s.servers.selected_server_id == id && s.servers.members.size() == members_per_server + 1;
            },
            60s));
        const auto view = view_of(server, 700);
        h[c]->post(q::ServersMsg{msg::MembersInView{view}});
        ASSERT_TRUE(h[c]->wait_for(
            [&](const q::AppState& s) {
                for (const auto& m : view)
                    if (q::update::member_seen(s.servers, m).last_seen_at == 0) return false;
                return true;
            },
            60s));
        h[c]->read([&](const q::AppState& s) {
            for (const auto& m : s.servers.members)
                EXPECT_TRUE(m.user_id == "u-ann" || m.user_id.starts_with("m" + std::to_string(server) + "-")) << m.user_id;
            for (int i = 700; i < 700 + static_cast<int>(in_view); ++i)
                EXPECT_EQ(q::update::member_seen(s.servers, member_id(server, i)).last_seen_at, seen_of(server, i));
            return 0;
        });
    }
}
