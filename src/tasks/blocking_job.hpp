#pragma once
// Device work that blocks runs on a thread of its own, so that no runtime worker waits with it.
#include <exception>
#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "runtime/asio.hpp"
#include "runtime/channel.hpp"

namespace quorvane::tasks {

//! `f` runs on a thread of its own and the task awaits its result without holding a worker. A
//! job that throws, or a thread that cannot start, is a failure with its text.
template <class R, class F>
runtime::Task<std::expected<R, std::string>> run_blocking_job(F f) {
    using Outcome = std::expected<R, std::string>;
    auto channel = runtime::make_channel<Outcome>();
    runtime::Receiver<Outcome> results = std::move(channel.second);
    try {
        std::thread([f = std::move(f), tx = std::move(channel.first)]() mutable {
            try {
                tx.send(Outcome(f()));
            } catch (const std::exception& e) {
                tx.send(Outcome(std::unexpect, e.what()));
            }
        }).detach();
    } catch (const std::system_error& e) {
        co_return Outcome(std::unexpect, e.what());
    }
    auto pending = results.recv();
    std::optional<Outcome> outcome = co_await std::move(pending);
    if (!outcome) co_return Outcome(std::unexpect, "the blocking job ended without a result");
    co_return std::move(*outcome);
}

}  // namespace quorvane::tasks
