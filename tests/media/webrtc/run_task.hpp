#pragma once
// Runs one task of the peer connection on a test's io_context and gives its result; one that
// takes more than 60 s fails the test with an exception (a description's step took over 10 s,
// and once over 30 s, on a loaded two-core machine, where alone it takes milliseconds).
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "runtime/run_until.hpp"
#include "runtime/task.hpp"

namespace quorvane::webrtc {

template <class T>
T run(boost::asio::io_context& io, runtime::Task<T> task) {
    // Shared with the task: one that outlives its time still has its own place to finish into.
    // The task stores its own result, so the completion carries no value (GCC's -O2 took the
    // value a completion holds for an error for one used uninitialised).
    auto result = std::make_shared<std::optional<T>>();
    auto store = [](runtime::Task<T> t, std::shared_ptr<std::optional<T>> into) -> runtime::Task<void> {
        into->emplace(co_await std::move(t));
    };
    boost::asio::co_spawn(io, store(std::move(task), result), [](std::exception_ptr e) {
        if (e) std::rethrow_exception(e);
    });
    if (!run_until(io, [&] { return result->has_value(); }, std::chrono::seconds(60)))
        throw std::runtime_error("the peer connection's task did not finish within 60 s");
    return std::move(**result);
}

}  // namespace quorvane::webrtc
