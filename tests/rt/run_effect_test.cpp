#include "rt/run_effect.hpp"

#include "runtime/channel.hpp"
#include "runtime/runtime.hpp"

#include <boost/asio/detached.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace q = quorvane;
namespace msg = quorvane::msg;

namespace {

q::Effect emit_link(const char* name) { return q::emit_message(q::LinksMsg{msg::OpenLink{name}}); }

// The next message within a bounded wait, read on the runtime.
std::optional<q::StateMsg> next(q::runtime::Runtime& rt, q::runtime::Receiver<q::StateMsg>& rx) {
    std::promise<std::optional<q::StateMsg>> got;
    q::runtime::asio::co_spawn(
        rt.executor(),
        [&]() -> q::runtime::Task<void> {
            auto m = co_await rx.recv();
            got.set_value(std::move(m));
        },
        q::runtime::asio::detached);
    auto f = got.get_future();
    if (f.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return std::nullopt;
    return f.get();
}

std::string link_of(const std::optional<q::StateMsg>& m) {
    if (!m) return "(none)";
    return std::get<msg::OpenLink>(std::get<q::LinksMsg>(*m)).link;
}

}  // namespace

TEST(RunEffect, BatchesRunDepthFirstInListOrderAndSkipNone) {
    q::runtime::Runtime rt(1);  // one worker: tasks run in the order they were spawned
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    tx.send(q::LinksMsg{msg::OpenLink{"waiting"}});
    q::rt::run_effect(q::Effect::batch({emit_link("A"),
                                        q::Effect::batch({emit_link("B"), q::Effect::none(), emit_link("C")}),
                                        q::Effect::none(), emit_link("D")}),
                      tx, rt.executor());
    // A follow-up comes behind what was already waiting.
    for (const char* expected : {"waiting", "A", "B", "C", "D"}) EXPECT_EQ(link_of(next(rt, rx)), expected);
}

TEST(RunEffect, ATaskEndingAfterTheLoopIsGoneDropsItsMessage) {
    q::runtime::Runtime rt(1);
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    { auto gone = std::move(rx); }
    q::rt::run_effect(emit_link("late"), tx, rt.executor());
    std::promise<void> after;
    q::runtime::asio::post(rt.executor(), [&] { after.set_value(); });
    EXPECT_EQ(after.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}
