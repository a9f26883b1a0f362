#pragma once
// The bots, reports and admin dispatcher: its function table (each function's argument check and
// how its failed requests end the call) and the wall clock that ban and mute expiries read.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/dispatch/dispatchers.hpp"

namespace quorvane::dispatch_misc {

//! Milliseconds since the Unix epoch; 0 when the clock reads earlier.
using Clock = std::int64_t (*)();
std::int64_t system_now_ms();

//! As dispatch, with the clock that ban and mute bodies and the detail's online test read.
runtime::Task<client::Outcome> dispatch_with_clock(client::ApiHandle client, std::string module, std::string function,
                                                   api::BackendObject args, Clock clock);

//! What one function works with.
struct Context {
    client::ApiHandle client;
    api::BackendObject args;
    Clock clock;
};

//! How a function ends short of a value: a fixed message for the user, or a failed request.
struct Stop {
    enum class Kind { Message, Failed };
    Kind kind = Kind::Message;
    std::string text;
    bool in_lookup = false;  // Failed only: the lookup request of a two-step function failed

    static Stop message(std::string text) { return {Kind::Message, std::move(text), false}; }
    static Stop failed(std::string text, bool in_lookup = false) { return {Kind::Failed, std::move(text), in_lookup}; }
};
using Result = std::expected<api::BackendValue, Stop>;
using Function = runtime::Task<Result> (*)(Context);

//! How a failed request ends the call.
enum class OnFailure {
    Clean,          // a 4xx refusal becomes the server's message, any other failure stays an error
    LookupMessage,  // as Clean, but a failed lookup ends with its error text as the message
};

struct FunctionRow {
    std::string_view module;
    std::string_view function;
    //! Text arguments that must be non-empty, checked before any request; `missing` when one is not.
    std::array<std::string_view, 2> required;
    std::string_view missing;
    OnFailure on_failure;
    Function run;
};

struct ModuleRow {
    std::string_view module;
    //! The message for a function of the module that is not served.
    std::string_view not_served;
};

std::span<const ModuleRow> module_table();
std::span<const FunctionRow> function_table();

// The functions, one per row, split by area over two files.
runtime::Task<Result> bots_list_mine(Context cx);
runtime::Task<Result> bots_create(Context cx);
runtime::Task<Result> bots_destroy(Context cx);
runtime::Task<Result> bots_regenerate_token(Context cx);
runtime::Task<Result> bots_invite_to_server(Context cx);
runtime::Task<Result> reports_report_message(Context cx);
runtime::Task<Result> reports_admin_list(Context cx);
runtime::Task<Result> reports_admin_resolve(Context cx);
runtime::Task<Result> admin_stats(Context cx);
runtime::Task<Result> admin_list_users(Context cx);
runtime::Task<Result> admin_user_detail(Context cx);
runtime::Task<Result> admin_set_role(Context cx);
runtime::Task<Result> admin_set_banned(Context cx);
runtime::Task<Result> admin_set_muted(Context cx);
runtime::Task<Result> admin_revoke_sessions(Context cx);

// The four ways this dispatcher reads an argument.

//! A String's text; the empty text for a missing key or another kind.
inline std::string arg_text(const api::BackendObject& args, std::string_view key) {
    return api::json_get_str(args, key).value_or(std::string());
}
//! A String's text, possibly empty; none for a missing key or another kind.
inline std::optional<std::string> arg_optional_text(const api::BackendObject& args, std::string_view key) {
    return api::json_get_str(args, key);
}
//! A Boolean's value; none otherwise.
std::optional<bool> arg_flag(const api::BackendObject& args, std::string_view key);
//! An Int64 or Float64 as a double, or a String that parses as a decimal number; none otherwise.
std::optional<double> arg_number(const api::BackendObject& args, std::string_view key);

}  // namespace quorvane::dispatch_misc
