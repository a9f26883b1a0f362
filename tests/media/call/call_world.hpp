/*
 * Sets up a backend with its routes and users, then lets a test thread run coroutine tasks against
 * it like plain calls. A backend call gets a fresh client carrying the user's token, is spawned on
 * the runtime and returns its result through a promise the caller blocks on. Spawned handles are
 * kept so that teardown can abort them before the runtime shuts down.
 */
#pragma once
// Two users of the loopback backend, Ann and Bob, with a direct conversation "d1", the backend's
// call routes and a runtime their clients and tasks run on.
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loopback_backend.hpp"
#include "net/client/client.hpp"
#include "net/dispatch/router.hpp"
#include "routes_calls.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"

namespace quorvane::testing {

struct CallWorld {
    CallWorld() {
        fixtures::add_world_routes(backend);
        fixtures::add_call_routes(backend);
        backend.with_data([](fixtures::BackendData& d) {
            // The token must be "tok-" plus the short name, because client_of and call build it
            // that way: "ann" gives "tok-ann".
            d.world.add_user("u-ann", "ann", "tok-ann");
            d.world.add_user("u-bob", "bob", "tok-bob");
            d.world.add_user("u-eve", "eve", "tok-eve");
            fixtures::World::Conversation c;
            c.id = "d1";
            c.kind = "direct";
            // Eve has a token too but is no member of "d1".
            c.members = {"u-ann", "u-bob"};
            d.world.conversations.push_back(c);
        });
    }
    ~CallWorld() {
        for (auto& h : handles) h.abort();
        runtime.shutdown();
    }

    client::ApiHandle client_of(const std::string& user) {
        auto c = std::make_shared<client::ApiClient>(runtime.executor(), backend.base_url());
        client::set_session_token(*c, "tok-" + user);
        return c;
    }

    template <class T>
    static runtime::Task<void> into(runtime::Task<T> task, std::shared_ptr<std::promise<T>> done) {
        T value = co_await std::move(task);
        done->set_value(std::move(value));
    }
    //! Runs `task` on the runtime and waits for its result.
    template <class T>
    T finish(runtime::Task<T> task, std::chrono::seconds limit = std::chrono::seconds(10)) {
        // Shared with the spawned coroutine, so the promise lives until both sides have let go of
        // it.
        auto done = std::make_shared<std::promise<T>>();
        auto result = done->get_future();
        handles.push_back(runtime::spawn(runtime.executor(), into(std::move(task), done)));
        EXPECT_EQ(result.wait_for(limit), std::future_status::ready);
        return result.get();
    }
    //! Calls one backend function as `user`.
    client::Outcome call(const std::string& user, std::string name, api::BackendObject args) {
        // Overwrites a token already in `args`.
        args["sessionToken"] = "tok-" + user;
        client::BackendCall c{std::move(name), std::move(args), client_of(user)};
        return finish(client::call_backend(std::move(c)));
    }

    // Declared first, so destroyed last, after the handles and the runtime.
    fixtures::LoopbackBackend backend;
    runtime::Runtime runtime{2};
    std::vector<runtime::TaskHandle> handles;
};

}  // namespace quorvane::testing
