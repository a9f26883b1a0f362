// GETs of one path that tasks ask for at once: those that ask before the request goes out share it
// and its reply (a failure too); one that asks after it went out sends its own, since that reply
// may be older than what made it ask.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include <boost/asio/co_spawn.hpp>

#include "net/backend_harness.hpp"
#include "net/client/shared_gets.hpp"
#include "runtime/timer.hpp"

namespace quorvane::testing {
namespace {

using fixtures::Reply;
using namespace std::chrono_literals;

class SharedGets : public BackendHarness {
protected:
    int served = 0;
    void SetUp() override {
        backend.route("GET", "/servers/{}", [this](const fixtures::Request& req, fixtures::BackendData&) {
            ++served;
            return Reply::json({{"server", req.params[0]}, {"reply", served}});
        });
    }
    //! What each ask got back, by its name.
    std::map<std::string, std::string> got;
    //! Asks for `path` after `after`; the reply's text (or "failed: ...") goes into `got[name]`.
    void ask(std::string name, std::string path, std::chrono::milliseconds after) {
        boost::asio::co_spawn(
            io,
            [](client::ApiHandle api, std::string path, std::chrono::milliseconds after,
               std::string& into) -> runtime::Task<void> {
                co_await runtime::sleep_for(after);
                const client::SharedReply reply = co_await client::shared_get_text(api, path);
                into = *reply ? **reply : "failed: " + reply->error().text;
            }(api, std::move(path), after, got[name]),
            boost::asio::detached);
    }
    bool answered(std::size_t n) const {
        return std::ranges::count_if(got, [](const auto& g) { return !g.second.empty(); }) == static_cast<std::ptrdiff_t>(n);
    }
};

TEST_F(SharedGets, TheAsksBeforeTheRequestShareItAndALaterOneSendsItsOwn) {
    api->shared_gets->gather = 100ms;
    for (int i = 0; i < 4; ++i) ask("early" + std::to_string(i), "/servers/s1", std::chrono::milliseconds(i * 10));
    ask("other", "/servers/s2", 0ms);   // another path: a request of its own
    ask("late", "/servers/s1", 400ms);  // long after the shared request went out
    ASSERT_TRUE(run_until(io, [&] { return answered(6); }, std::chrono::seconds(20)));
    EXPECT_EQ(served, 3);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(got["early" + std::to_string(i)], got["early0"]);
    EXPECT_NE(got["early0"].find("\"s1\""), std::string::npos) << got["early0"];
    EXPECT_NE(got["other"].find("\"s2\""), std::string::npos) << got["other"];
    EXPECT_NE(got["late"].find("\"reply\":3"), std::string::npos) << got["late"];
}

TEST_F(SharedGets, AFailureReachesEverySharer) {
    backend.answer("GET", "/servers/{}", Reply::json({{"error", "Server not found"}}, 404));
    // The shipped wait: asks side by side on one thread are in long before it ends.
    for (int i = 0; i < 3; ++i) ask("ask" + std::to_string(i), "/servers/gone", 0ms);
    ASSERT_TRUE(run_until(io, [&] { return answered(3); }, std::chrono::seconds(20)));
    EXPECT_EQ(backend.requests().size(), 1u);
    for (const auto& [name, text] : got) EXPECT_EQ(text, "failed: 404: Server not found") << name;
}

}  // namespace
}  // namespace quorvane::testing
