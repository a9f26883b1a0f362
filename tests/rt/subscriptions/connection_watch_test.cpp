// The link watch tells the state every change of the realtime socket, also two changes that came
// before it woke: on a busy machine a socket may open and close again (or close and reopen) before
// the watch runs, and a loss it never told would leave "Connected to server" up all through it.
#include "rt/subscriptions/connection_watch.hpp"

#include "net/client/client.hpp"
#include "runtime/channel.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace q = quorvane;
namespace msg = quorvane::msg;

namespace {

// The next message of the watch, as an open flag; none when nothing came.
std::optional<bool> next_link_told(q::runtime::Runtime& rt, q::runtime::Receiver<q::StateMsg>& rx) {
    auto next = q::runtime::asio::co_spawn(rt.executor(), rx.recv(), q::runtime::asio::use_future);
    if (next.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
    const std::optional<q::StateMsg> m = next.get();
    const auto* c = m ? std::get_if<q::ConnectionMsg>(&*m) : nullptr;
    const auto* link = c ? std::get_if<msg::LinkChanged>(c) : nullptr;
    if (link == nullptr) return std::nullopt;
    return link->open;
}

}  // namespace

TEST(LinkWatch, TwoChangesBeforeTheWatchWakesAreBothTold) {
    // One worker: a change made in one handler is whole before the watch runs again.
    q::runtime::Runtime rt(1);
    auto client = std::make_shared<q::client::ApiClient>(rt.executor(), "http://127.0.0.1:1");
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    auto watch = q::runtime::spawn(rt.executor(), q::subscriptions::watch_link(client, tx));
    // As the socket task writes them: open, then the opening counted; closed.
    const auto open = [&client] {
        client->socket_open.set(true);
        client->socket_openings.set(client->socket_openings.get() + 1);
    };
    const auto close = [&client] { client->socket_open.set(false); };

    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<bool> told;
    };
    const std::vector<Step> steps = {
        {"the first opening, seen", open, {true}},
        {"closed and opened again before the watch woke", [&] { close(); open(); }, {false, true}},
        {"closed, seen", close, {false}},
        {"opened and closed again before the watch woke", [&] { open(); close(); }, {true, false}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        q::runtime::asio::post(rt.executor(), step.change);
        for (const bool expected : step.told) EXPECT_EQ(next_link_told(rt, rx), expected);
    }
    watch.abort();
}
