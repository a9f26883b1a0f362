// The lists of an opened server ask for its detail at once and read it together, over real HTTP
// against the loopback backend: each list answers what it answers when it asks alone (a kept
// member entry, none, the same failure), on one thread and on the workers the program runs.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/client/shared_gets.hpp"
#include "net/dispatch/servers/dispatch_servers.hpp"
#include "net/dispatch/servers_harness.hpp"
#include "runtime/runtime.hpp"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// What each list answered; the member list as its user ids in order, or its failure's text.
struct Lists {
    client::Outcome channels, roles, rights, categories, toggle;
    Strings members;
    api::RestValue toggle_body;  // the roles the toggle sent for the other member, from its entry
};

bool operator==(const Lists& a, const Lists& b) {
    return a.channels == b.channels && a.roles == b.roles && a.rights == b.rights && a.categories == b.categories &&
           a.toggle == b.toggle && a.members == b.members && a.toggle_body == b.toggle_body;
}

class OpenedServer : public ServersHarness {
protected:
    const std::string toggled = "/servers/srv-a/members/u-bob/roles";

    OpenedServer() {
        // The toggle's write is answered without changing the data, so every run reads the same.
        backend.answer("PUT", "/servers/{}/members/{}/roles", fixtures::Reply::json({{"ok", true}}));
    }

    //! The lists of Alpha as alice, started at once on `ex`, and waited for by `wait` (given
    //! whether all have answered). The toggle keeps the entry of a member other than the caller.
    template <class Executor, class Wait>
    Lists open(client::ApiHandle c, Executor ex, Wait wait) {
        Lists out;
        std::atomic<int> done{0};
        auto call_into = [&](std::string name, api::BackendObject args, client::Outcome& into) {
            boost::asio::co_spawn(
                ex,
                [](client::BackendCall call, client::Outcome& into, std::atomic<int>& done) -> runtime::Task<void> {
                    into = co_await client::call_backend(std::move(call));
                    ++done;
                }(client::BackendCall{std::move(name), std::move(args), c}, into, done),
                boost::asio::detached);
        };
        const api::BackendObject server{{"serverId", "srv-a"}};
        call_into("roles:listRoles", server, out.roles);
        call_into("servers:listChannels", server, out.channels);
        call_into("roles:myPermissions", server, out.rights);
        call_into("channels:listCategories", server, out.categories);
        call_into("roles:toggleRole", {{"serverId", "srv-a"}, {"userId", "u-bob"}, {"roleId", "r-mod"}}, out.toggle);
        boost::asio::co_spawn(
            ex,
            [](client::ApiHandle c, Strings& into, std::atomic<int>& done) -> runtime::Task<void> {
                auto members = co_await dispatch_servers::fetch_member_list(c, "srv-a");
                if (members) {
                    for (const auto& m : *members) into.push_back(m.user_id);
                } else {
                    into.push_back("failed: " + members.error().text);
                }
                ++done;
            }(c, out.members, done),
            boost::asio::detached);
        EXPECT_TRUE(wait([&] { return done.load() == 6; }));
        out.toggle_body = body_of("PUT", toggled);
        return out;
    }

    Lists open_on_the_test_thread() {
        return open(api, io.get_executor(), [&](auto all) { return run_until(io, all, 20s); });
    }

    //! How many times the detail was asked for since the log was last cleared.
    std::size_t detail_requests() const {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.method == "GET" && r.target == "/servers/srv-a";
        return n;
    }
};

TEST_F(OpenedServer, ListsReadingTheDetailTogetherAnswerAsEachAlone) {
    const std::string written = [&] {
        auto text = run(client::send_rest_text(api, client::Method::Get, "/servers/srv-a"));
        EXPECT_TRUE(text);
        return text ? *text : std::string();
    }();
    Json roles;
    with_state([&](auto& s) { roles = s.roles; });
    const Json added = {{"roleIds", {"r-mod"}}};
    // The rights of a member of Helper (kick) beside everyone's, and of one with no entry.
    constexpr double helper = 203, no_entry = 195;
    struct Case {
        const char* name;
        std::string detail;  // served instead of the backend's own; none: its own
        Json toggle_body;    // what the toggle sent from the other member's entry (null: nothing)
        double permissions;  // the caller's rights over the server; -1: none, the read failed
    };
    const std::vector<Case> cases = {
        {"as the backend writes it: both members kept", "", added, helper},
        {"the caller's entry only in an earlier list of the same key",
         R"({"server":{"id":"srv-a","owner_id":"u-bob"},"members":[{"user_id":"u-alice","role_ids":["r-mod"]}],"roles":)" +
             roles.dump() +
             R"(,"members":[{"user_id":"u-bob","role_ids":["r-helper"]},{"user_id":"u-bob"},{"user_id":"u-carol"}]})",
         {{"roleIds", {"r-helper", "r-mod"}}}, no_entry},
        {"a byte order mark first: the reader's own road", "\xEF\xBB\xBF" + written, added, helper},
        {"not JSON", R"({"server":{"id":"srv-a"},"members":[{"user_id":"u-alice"},]})", nullptr, -1},
        {"empty", "", nullptr, no_entry},
        {"the member list alone", R"([{"user_id":"u-alice","role_ids":["r-mod"]},{"user_id":"u-bob","role_ids":[]}])",
         added, no_entry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool own = c.detail.empty() && std::string_view(c.name) != "empty";
        if (!own) backend.answer("GET", "/servers/{}", fixtures::Reply::text(200, c.detail, "application/json"));

        // Alone: one list after another, each with its own request and read.
        Lists alone;
        const api::BackendObject server{{"serverId", "srv-a"}};
        alone.roles = call("roles:listRoles", server);
        alone.channels = call("servers:listChannels", server);
        alone.rights = call("roles:myPermissions", server);
        alone.categories = call("channels:listCategories", server);
        backend.clear_requests();
        alone.toggle = call("roles:toggleRole", {{"serverId", "srv-a"}, {"userId", "u-bob"}, {"roleId", "r-mod"}});
        alone.toggle_body = body_of("PUT", toggled);
        {
            auto members = run(dispatch_servers::fetch_member_list(api, "srv-a"));
            if (members) {
                for (const auto& m : *members) alone.members.push_back(m.user_id);
            } else {
                alone.members.push_back("failed: " + members.error().text);
            }
        }

        EXPECT_EQ(alone.toggle_body, c.toggle_body);
        if (c.permissions < 0) {
            ASSERT_FALSE(alone.rights);
            EXPECT_TRUE(alone.rights.error().text.starts_with("bad json: ")) << alone.rights.error().text;
            EXPECT_EQ(alone.members, Strings{"failed: " + alone.rights.error().text});
        } else {
            ASSERT_TRUE(alone.rights) << describe(alone.rights);
            EXPECT_EQ(*alone.rights->value.find("permissions"), api::BackendValue(c.permissions)) << describe(alone.rights);
        }

        // Together on the test thread, with the gather the program ships with.
        backend.clear_requests();
        const Lists together = open_on_the_test_thread();
        EXPECT_EQ(detail_requests(), 1u);
        EXPECT_TRUE(together == alone);
        EXPECT_EQ(together.channels, alone.channels) << describe(together.channels);
        EXPECT_EQ(together.rights, alone.rights) << describe(together.rights);
        EXPECT_EQ(together.toggle, alone.toggle) << describe(together.toggle);
        EXPECT_EQ(together.members, alone.members);
        EXPECT_EQ(together.toggle_body, alone.toggle_body);

        // Together on four workers, as the program runs its tasks.
        {
            runtime::Runtime workers(4);
            auto c = std::make_shared<client::ApiClient>(workers.executor(), backend.base_url());
            client::set_session_token(*c, alice_token);
            // Threads may be slow to start on a busy machine: a wide gather keeps the count exact.
            c->shared_gets->gather = 200ms;
            auto waiting = [](auto all) {
                const auto give_up = std::chrono::steady_clock::now() + 20s;
                while (!all() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
                return all();
            };
            (void)open(c, workers.executor(), waiting);  // the own id is then known, as after a sign-in
            backend.clear_requests();
            const Lists on_workers = open(c, workers.executor(), waiting);
            EXPECT_EQ(detail_requests(), 1u);
            EXPECT_TRUE(on_workers == alone);
            EXPECT_EQ(on_workers.rights, alone.rights) << describe(on_workers.rights);
            c.reset();
            workers.shutdown();
        }
        backend.clear_answers();
        backend.answer("PUT", "/servers/{}/members/{}/roles", fixtures::Reply::json({{"ok", true}}));
    }
}

}  // namespace
}  // namespace quorvane::testing
