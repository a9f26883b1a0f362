#pragma once
// A test fixture that owns an io_context, a loopback backend and an API client pointed at it, and
// runs client tasks to completion on the test thread.
#include <exception>
#include <memory>
#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "net/failure_text.hpp"
#include "loopback_backend.hpp"
#include "net/client/client.hpp"
#include "net/dispatch/router.hpp"
#include "runtime/run_until.hpp"

namespace quorvane::testing {

class BackendHarness : public ::testing::Test {
protected:
    client::ApiHandle make_client(std::string_view base_url, client::HttpSettings settings = {}) {
        return std::make_shared<client::ApiClient>(io.get_executor(), base_url, std::move(settings));
    }

    //! Runs `task` on the io_context until it ends and gives its result.
    template <class T>
    T run(runtime::Task<T> task) {
        std::optional<T> result;
        std::exception_ptr failure;
        bool done = false;
        boost::asio::co_spawn(io, std::move(task), [&](std::exception_ptr e, T value) {
            failure = e;
            if (!e) result.emplace(std::move(value));
            done = true;
        });
        EXPECT_TRUE(run_until(io, [&] { return done; }, std::chrono::seconds(20)));
        if (failure) std::rethrow_exception(failure);
        return std::move(*result);
    }

    std::expected<api::RestValue, std::string> request(client::Method method, std::string path,
                                                      std::optional<api::RestValue> body = {}) {
        return run(client::send_request(api, method, std::move(path), std::move(body)));
    }

    // Declared in this order so that the client goes before the io_context its sockets use.
    boost::asio::io_context io;
    fixtures::LoopbackBackend backend;
    client::ApiHandle api = make_client(backend.base_url());
};

}  // namespace quorvane::testing
