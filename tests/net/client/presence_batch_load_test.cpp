// Many presence batches at once on the workers the program runs, over real HTTP against the
// loopback backend, each task aborted at some moment of its batch as a closed member column
// aborts its list: every batch that ends whole answers every id, and none brings the process down.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/aborted_rounds.hpp"
#include "net/backend_harness.hpp"
#include "net/client/presence_lookup.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

class PresenceBatchLoad : public BackendHarness {
protected:
    static constexpr int users = 40;

    PresenceBatchLoad() {
        backend.with_data([](fixtures::BackendData& d) {
            for (int i = 0; i < users; ++i) d.presence["u" + std::to_string(i)] = {{"last_seen_at", 1000 + i}};
        });
    }

    static std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (int i = 0; i < users; ++i) out.push_back("u" + std::to_string(i));
        return out;
    }
};

TEST_F(PresenceBatchLoad, AbortedAndWholeBatchesAtOnceOnManyWorkers) {
    // More workers than the machine may have cores, and more batches than workers, so that the
    // lookups of one batch finish on several threads while its task is aborted on another.
    runtime::Runtime workers(6);
    auto c = std::make_shared<client::ApiClient>(workers.executor(), backend.base_url());
    std::atomic<int> whole{0}, wrong{0};
    constexpr int rounds = 12, batches = 24;
    // Half the batches are aborted, each at its own moment while its lookups come and go.
    EXPECT_TRUE(aborted_rounds(workers.executor(), rounds, batches, 3000us, [&] {
        return [](client::ApiHandle c, std::atomic<int>& whole, std::atomic<int>& wrong) -> runtime::Task<void> {
            auto looking = client::fetch_last_seen_of(c, ids());
            const auto seen = co_await std::move(looking);
            bool right = seen.size() == std::size_t{users};
            for (std::size_t i = 0; right && i < seen.size(); ++i)
                right = seen[i] == client::LastSeen{"u" + std::to_string(i), 1000 + static_cast<std::int64_t>(i)};
            ++(right ? whole : wrong);
        }(c, whole, wrong);
    }));
    EXPECT_EQ(wrong.load(), 0);
    // The batches nobody aborted all answered.
    EXPECT_GE(whole.load(), rounds * batches / 2);
    c.reset();
    workers.shutdown();
}

// As the dispatchers' own callers run them: each batch straight on the workers, no strand of its
// own, its lookups finishing on whichever thread is free.
TEST_F(PresenceBatchLoad, WholeBatchesAtOnceStraightOnTheWorkers) {
    runtime::Runtime workers(6);
    auto c = std::make_shared<client::ApiClient>(workers.executor(), backend.base_url());
    std::atomic<int> whole{0}, wrong{0}, ended{0};
    constexpr int rounds = 12, batches = 24;
    for (int round = 0; round < rounds; ++round) {
        for (int b = 0; b < batches; ++b) {
            boost::asio::co_spawn(workers.executor(), client::fetch_last_seen_of(c, ids()),
                                  [&](std::exception_ptr e, std::vector<client::LastSeen> seen) {
                                      bool right = !e && seen.size() == std::size_t{users};
                                      for (std::size_t i = 0; right && i < seen.size(); ++i)
                                          right = seen[i].last_seen_at == 1000 + static_cast<std::int64_t>(i);
                                      ++(right ? whole : wrong);
                                      ++ended;
                                  });
        }
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (ended.load() < (round + 1) * batches && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(ended.load(), (round + 1) * batches) << "round " << round;
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(whole.load(), rounds * batches);
    c.reset();
    workers.shutdown();
}

}  // namespace
}  // namespace quorvane::testing
