#pragma once
// Runs one task of the peer connection on a test's io_context and gives its result, failing the
// test when it takes more than 10 s.
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "runtime/run_until.hpp"
#include "runtime/task.hpp"

namespace quorvane::webrtc {

template <class T>
T run(boost::asio::io_context& io, runtime::Task<T> task) {
    std::optional<T> result;
    boost::asio::co_spawn(io, std::move(task), [&](std::exception_ptr e, T value) {
        if (e) std::rethrow_exception(e);
        result.emplace(std::move(value));
    });
    EXPECT_TRUE(run_until(io, [&] { return result.has_value(); }, std::chrono::seconds(10)));
    return std::move(*result);
}

}  // namespace quorvane::webrtc
