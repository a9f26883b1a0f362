// GETs of one path that tasks ask for at once: those that ask before the request goes out share it
// and its reply (a failure too); one that asks after it went out sends its own, since that reply
// may be older than what made it ask. Those that read the text the same way make that read once,
// with what each of them asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <functional>
#include <future>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>

#include "net/backend_harness.hpp"
#include "net/client/shared_gets.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"
#include "runtime/timer.hpp"

namespace quorvane::testing {
namespace {

using fixtures::Reply;
using namespace std::chrono_literals;

// A read of a reply that notes what it was given. Readings are plain functions, so their count
// is kept beside them.
struct Noted {
    int read = 0;  // which read this was, from 1
    std::string text;
    std::vector<std::string> wishes;  // sorted
};
std::atomic<int> reads_made{0};

Noted noted(const client::SharedText& text, std::span<const std::string> wishes) {
    Noted out{++reads_made, text ? *text : "failed: " + text.error().text, {wishes.begin(), wishes.end()}};
    std::ranges::sort(out.wishes);
    return out;
}
std::shared_ptr<const Noted> note_read(const client::SharedText& text, std::span<const std::string> wishes) {
    return std::make_shared<const Noted>(noted(text, wishes));
}
std::shared_ptr<const Noted> note_other_read(const client::SharedText& text, std::span<const std::string> wishes) {
    return std::make_shared<const Noted>(noted(text, wishes));
}

// A reading held until the test lets it go.
std::atomic<bool> held_reading_began{false}, held_reading_let_go{false};
std::shared_ptr<const Noted> held_read(const client::SharedText& text, std::span<const std::string> wishes) {
    held_reading_began = true;
    while (!held_reading_let_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return note_read(text, wishes);
}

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

    //! What each read ask got back, by its name.
    std::map<std::string, std::shared_ptr<const Noted>> reads;
    //! Asks for `path` read by `Reading` with `wish` after `after`; what it took goes into `reads[name]`.
    template <auto Reading>
    void ask_read(std::string name, std::string path, std::optional<std::string> wish, std::chrono::milliseconds after) {
        boost::asio::co_spawn(
            io,
            [](client::ApiHandle api, std::string path, std::optional<std::string> wish, std::chrono::milliseconds after,
               std::shared_ptr<const Noted>& into) -> runtime::Task<void> {
                co_await runtime::sleep_for(after);
                into = co_await client::shared_get_read<Reading>(api, path, std::move(wish));
            }(api, std::move(path), std::move(wish), after, reads[name]),
            boost::asio::detached);
    }
    bool read(std::size_t n) const {
        return std::ranges::count_if(reads, [](const auto& r) { return r.second != nullptr; }) == static_cast<std::ptrdiff_t>(n);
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

// A request on its way is shared with those that ask for it while nothing has changed since it
// went out: whatever made them ask is older than it. After a write of this client has ended, or a
// realtime frame has come, an asker sends its own.
TEST_F(SharedGets, ARequestOnItsWayIsSharedUntilSomethingChanges) {
    backend.hold_until_released("GET", "/servers/{}");
    struct Case {
        const char* what;
        std::function<void()> between;  // what happens after the first request went out
        int served;
    };
    const Case cases[] = {
        {"nothing", [] {}, 1},
        {"a write ended", [&] { ASSERT_TRUE(run(client::send_rest(api, client::Method::Post, "/elsewhere"))); }, 2},
        {"a frame came", [&] {
             auto listening = api->realtime_events.subscribe();
             api->realtime_events.send(api::ChangeNotice{api::Wakes::ServerLists, {}, std::string("s1")});
         }, 2},
    };
    backend.route("POST", "/elsewhere", [](const fixtures::Request&, fixtures::BackendData&) { return Reply::json({}); });
    for (const auto& c : cases) {
        got.clear();
        backend.clear_requests();
        ask("first", "/servers/s1", 0ms);
        ASSERT_TRUE(run_until(io, [&] { return backend.requests().size() == 1; }, std::chrono::seconds(20))) << c.what;
        c.between();
        ask("later", "/servers/s1", 0ms);
        // Let a second request go out should it be sent, then answer.
        run_until(io, [&] { return std::ranges::count_if(backend.requests(), [](const auto& r) { return r.method == "GET"; }) == 2; },
                  std::chrono::milliseconds(300));
        backend.release_held();
        ASSERT_TRUE(run_until(io, [&] { backend.release_held(); return answered(2); }, std::chrono::seconds(20))) << c.what;
        EXPECT_EQ(std::ranges::count_if(backend.requests(), [](const auto& r) { return r.method == "GET"; }), c.served) << c.what;
        if (c.served == 1) {
            EXPECT_EQ(got["later"], got["first"]) << c.what;
        }
    }
}

TEST_F(SharedGets, AFailureReachesEverySharer) {
    backend.answer("GET", "/servers/{}", Reply::json({{"error", "Server not found"}}, 404));
    // The shipped wait: asks side by side on one thread are in long before it ends.
    for (int i = 0; i < 3; ++i) ask("ask" + std::to_string(i), "/servers/gone", 0ms);
    ASSERT_TRUE(run_until(io, [&] { return answered(3); }, std::chrono::seconds(20)));
    EXPECT_EQ(backend.requests().size(), 1u);
    for (const auto& [name, text] : got) EXPECT_EQ(text, "failed: 404: Server not found") << name;
}

TEST_F(SharedGets, TheReadersOfOneRequestMakeOneReadWithEveryWish) {
    reads_made = 0;
    api->shared_gets->gather = 100ms;
    ask_read<note_read>("first", "/servers/s1", "u1", 0ms);
    ask_read<note_read>("no wish", "/servers/s1", std::nullopt, 10ms);
    ask_read<note_read>("second", "/servers/s1", "u2", 20ms);
    ask_read<note_read>("same wish", "/servers/s1", "u1", 30ms);
    ask("text alone", "/servers/s1", 15ms);
    ask_read<note_other_read>("another reading", "/servers/s1", "x", 25ms);
    ask_read<note_read>("late", "/servers/s1", "u3", 400ms);
    ASSERT_TRUE(run_until(io, [&] { return read(6) && answered(1); }, std::chrono::seconds(20)));
    EXPECT_EQ(served, 2);
    EXPECT_EQ(reads_made, 3);

    // The four of one reading take the same read, made with all their wishes.
    const auto& shared = reads["first"];
    for (const char* name : {"no wish", "second", "same wish"}) EXPECT_EQ(reads[name], shared) << name;
    EXPECT_EQ(shared->wishes, (std::vector<std::string>{"u1", "u1", "u2"}));
    EXPECT_EQ(shared->text, got["text alone"]);
    EXPECT_NE(shared->text.find("\"reply\":1"), std::string::npos) << shared->text;
    // Another reading of the same reply is made alone, with its own wish.
    EXPECT_EQ(reads["another reading"]->text, shared->text);
    EXPECT_EQ(reads["another reading"]->wishes, (std::vector<std::string>{"x"}));
    // One that asks after the request went out reads its own reply.
    EXPECT_NE(reads["late"]->text.find("\"reply\":2"), std::string::npos) << reads["late"]->text;
    EXPECT_EQ(reads["late"]->wishes, (std::vector<std::string>{"u3"}));
}

TEST_F(SharedGets, AFailureIsReadOnceForEveryReader) {
    reads_made = 0;
    backend.answer("GET", "/servers/{}", Reply::json({{"error", "Server not found"}}, 404));
    // The shipped wait.
    for (int i = 0; i < 3; ++i) ask_read<note_read>("read" + std::to_string(i), "/servers/gone", "u" + std::to_string(i), 0ms);
    ask("text", "/servers/gone", 0ms);
    ASSERT_TRUE(run_until(io, [&] { return read(3) && answered(1); }, std::chrono::seconds(20)));
    EXPECT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(reads_made, 1);
    for (const auto& [name, r] : reads) {
        EXPECT_EQ(r->text, "failed: 404: Server not found") << name;
        EXPECT_EQ(r->wishes, (std::vector<std::string>{"u0", "u1", "u2"})) << name;
    }
    EXPECT_EQ(got["text"], "failed: 404: Server not found");
}

TEST_F(SharedGets, TheTextReachesItsAskersWhileTheReadIsMade) {
    reads_made = 0;
    held_reading_began = false;
    held_reading_let_go = false;
    runtime::Runtime workers(3);
    // A failed check lets the reading go before the workers are joined.
    struct LetGo {
        ~LetGo() { held_reading_let_go = true; }
    } let_go;
    auto c = std::make_shared<client::ApiClient>(workers.executor(), backend.base_url());
    c->shared_gets->gather = 100ms;  // threads may be slow to start on a busy machine
    std::promise<std::shared_ptr<const Noted>> first, second;
    std::promise<std::string> text;
    auto read_into = [&](std::promise<std::shared_ptr<const Noted>>& into, std::string wish) {
        runtime::spawn(workers.executor(), [](client::ApiHandle c, std::string wish, std::promise<std::shared_ptr<const Noted>>& into) -> runtime::Task<void> {
            into.set_value(co_await client::shared_get_read<held_read>(c, "/servers/s1", std::move(wish)));
        }(c, std::move(wish), into));
    };
    read_into(first, "u1");
    read_into(second, "u2");
    runtime::spawn(workers.executor(), [](client::ApiHandle c, std::promise<std::string>& into) -> runtime::Task<void> {
        const client::SharedReply reply = co_await client::shared_get_text(c, "/servers/s1");
        into.set_value(*reply ? **reply : "failed");
    }(c, text));

    auto read_first = first.get_future(), read_second = second.get_future();
    auto text_got = text.get_future();
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (!held_reading_began && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(held_reading_began);
    // The read is held, and the text's asker has its text all the same; the other reader waits.
    ASSERT_EQ(text_got.wait_for(20s), std::future_status::ready);
    EXPECT_NE(text_got.get().find("\"s1\""), std::string::npos);
    EXPECT_NE(read_first.wait_for(0s), std::future_status::ready);
    EXPECT_NE(read_second.wait_for(0s), std::future_status::ready);

    held_reading_let_go = true;
    ASSERT_EQ(read_first.wait_for(20s), std::future_status::ready);
    ASSERT_EQ(read_second.wait_for(20s), std::future_status::ready);
    const auto a = read_first.get(), b = read_second.get();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->wishes, (std::vector<std::string>{"u1", "u2"}));
    EXPECT_EQ(reads_made, 1);
    EXPECT_EQ(backend.requests().size(), 1u);
    c.reset();
    workers.shutdown();
}

}  // namespace
}  // namespace quorvane::testing
