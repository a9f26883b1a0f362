#pragma once
// What every action task shares: its argument object, the three entry points to the backend,
// the rules that turn a call's result into the failure its result message carries, and the one
// runner of the tasks that are a single call (`job::Call`).
#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "net/dispatch/router.hpp"
#include "runtime/asio.hpp"
#include "state/jobs/call.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

//! The arguments of one backend function, kept in byte order of their keys; a key inserted
//! again replaces its value.
using Args = api::BackendObject;

//! The argument object of a task that acts for the signed-in user: "sessionToken" first.
Args session_args(std::string_view token);

//! `args` with `key` set to `value`, for building argument objects in one expression.
Args with(Args args, const char* key, api::BackendValue value);

//! Reads, changes and the account functions that do server-side work: the three behave the
//! same and hand the call to the backend router unchanged.
runtime::Task<client::Outcome> query(client::ApiHandle client, std::string name, Args args);
runtime::Task<client::Outcome> mutation(client::ApiHandle client, std::string name, Args args);
runtime::Task<client::Outcome> action(client::ApiHandle client, std::string name, Args args);

//! The outcome's failure, for a result message to carry: none for a Value; the call's failure;
//! an error reply as the refusal it stands for (its status and the backend's words), or, when
//! the client made it without a reply (a missing argument), as a Local failure with those words.
std::optional<client::Failure> failure_in(const client::Outcome& outcome);
//! The Object of a Value, else the failure: a Value of another type is a BadReply.
std::expected<api::BackendObject, client::Failure> object_in(client::Outcome outcome);
//! The String of a Value, else the failure: a Value of another type is a BadReply.
std::expected<std::string, client::Failure> text_in(client::Outcome outcome);

//! One single-call task of an area: the function it calls and how the outcome becomes its one
//! result message (the call's handed-back values at hand).
template <class Task>
struct CallRow {
    Task task;
    std::string_view function;
    StateMsg (*read)(const job::Call<Task>& call, client::Outcome outcome);
};

//! Whether every task up to `last` has its row at its own number, so a task finds it by number.
template <class Task, std::size_t N>
constexpr bool rows_in_order(const std::array<CallRow<Task>, N>& rows, Task last) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(rows[i].task) != i) return false;
    return N == static_cast<std::size_t>(last) + 1;
}

//! Calls the row's function with the call's arguments and reads the outcome by the row. The
//! awaited call is built in a local first (g++ 12 rule 9, docs/toolchain.md).
template <class Task>
runtime::Task<StateMsg> run_call(job::Call<Task> call, const CallRow<Task>& row) {
    auto pending = query(call.client, std::string(row.function), call.args);
    client::Outcome outcome = co_await std::move(pending);
    co_return row.read(call, std::move(outcome));
}

}  // namespace quorvane::tasks
