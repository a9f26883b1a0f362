// The member road many times at once on the workers the program runs, over real HTTP against the
// loopback backend: "servers:listMembers" of a large server (its detail shared, the last-seen
// times of every member looked up in a batch), each call on a task of its own and half of them
// aborted at some moment, as a member column closed while it loads. Every call that ends whole
// answers every member, and none brings the process down.
#include <atomic>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "net/aborted_rounds.hpp"
#include "net/dispatch/servers_harness.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

class MemberRoadLoad : public ServersHarness {
protected:
    static constexpr int added = 3000;

    MemberRoadLoad() {
        with_state([](fixtures::ServersState& s) {
            for (int i = 0; i < added; ++i)
                s.members.push_back({{"server_id", "srv-a"}, {"user_id", "u-m" + std::to_string(i)},
                                     {"display_name", "Member " + std::to_string(i)}, {"joined_at", 300 + i}});
        });
        backend.with_data([](fixtures::BackendData& d) {
            for (int i = 0; i < added; i += 7) d.presence["u-m" + std::to_string(i)] = {{"last_seen_at", 1000 + i}};
        });
    }
};

TEST_F(MemberRoadLoad, ManyCallsAtOnceSomeAbortedOnManyWorkers) {
    runtime::Runtime workers(6);
    auto c = std::make_shared<client::ApiClient>(workers.executor(), backend.base_url());
    client::set_session_token(*c, alice_token);
    std::atomic<int> whole{0}, wrong{0};
    constexpr int rounds = 8, calls = 16;
    EXPECT_TRUE(aborted_rounds(workers.executor(), rounds, calls, 40000us, [&] {
        return [](client::ApiHandle c, std::atomic<int>& whole, std::atomic<int>& wrong) -> runtime::Task<void> {
            client::BackendCall call{"servers:listMembers", {{"serverId", "srv-a"}}, c};
            const client::Outcome listed = co_await client::call_backend(std::move(call));
            const auto* members = listed ? listed->value.as_array() : nullptr;
            ++(members && members->size() == std::size_t{added + 4} ? whole : wrong);
        }(c, whole, wrong);
    }));
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(whole.load(), rounds * calls / 2);
    c.reset();
    workers.shutdown();
}

}  // namespace
}  // namespace quorvane::testing
