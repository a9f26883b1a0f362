#pragma once
// The one shape of a task that is a single backend call. The reducer builds the argument object;
// the task (an area's enum) fixes the function, how the reply is read and which result message
// the call ends with; the values that result hands back ride along, unsent.
#include <cstdint>
#include <string>
#include <string_view>

#include "net/client/api_handle.hpp"
#include "records/value/backend_value.hpp"

namespace quorvane::job {

template <class Task>
struct Call {
    Task task{};
    client::ApiHandle client;
    api::BackendObject args;
    std::string target_id;     // the id the result is for
    std::string value;         // a text handed back with the result
    bool flag = false;         // a switch handed back with the result
    std::uint32_t number = 0;  // a number handed back with the result
};

//! A call of `task` with no arguments yet.
template <class Task>
Call<Task> call(Task task, client::ApiHandle client) {
    Call<Task> c;
    c.task = task;
    c.client = std::move(client);
    return c;
}

//! A call of `task` for the signed-in user: "sessionToken" first, the caller adds its own keys.
template <class Task>
Call<Task> session_call(Task task, client::ApiHandle client, std::string_view token) {
    Call<Task> c = call(task, std::move(client));
    c.args.emplace("sessionToken", api::BackendValue(std::string(token)));
    return c;
}

//! Sets the argument `key` (a key set again takes the new value).
template <class Task>
Call<Task>& with(Call<Task>& c, const char* key, api::BackendValue value) {
    c.args.insert_or_assign(key, std::move(value));
    return c;
}

}  // namespace quorvane::job
