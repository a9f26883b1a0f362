#pragma once
// The peer, calls and voice dispatcher: its function table, with how each function's failed
// requests end the call.
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "net/dispatch/dispatchers.hpp"

namespace quorvane::dispatch_media {

//! What one function works with.
struct Context {
    client::ApiHandle client;
    api::BackendObject args;
};

//! How a function ends short of a value: a fixed message for the user, or a failed request.
struct Stop {
    enum class Kind { Message, Failed };
    Kind kind = Kind::Message;
    std::string text;

    static Stop message(std::string text) { return {Kind::Message, std::move(text)}; }
    static Stop failed(std::string text) { return {Kind::Failed, std::move(text)}; }
};
using Result = std::expected<api::BackendValue, Stop>;
using Function = runtime::Task<Result> (*)(Context);

//! How a failed request ends the call.
enum class OnFailure {
    Clean,      // a 4xx refusal becomes the server's message, any other failure stays an error
    PassOn,     // the failure stays an error, its text unchanged
    EmptyList,  // the call answers an empty Array: a candidate poll never fails
    NoRequest,  // the function sends nothing
};

struct FunctionRow {
    std::string_view module;
    std::string_view function;
    OnFailure on_failure;
    Function run;
};

std::span<const FunctionRow> function_table();

}  // namespace quorvane::dispatch_media
