#pragma once
// The servers dispatcher (modules servers, channels, roles): its shared lookups and the table of
// the functions it serves with the failure mapping of each.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/dispatch/dispatchers.hpp"
#include "net/dispatch/failure_mapping.hpp"

namespace quorvane::dispatch_servers {

//! The signed-in user's id ("" when the reply names none) or the request's failure text. Cached
//! per session token, so a changed token never reuses another user's id.
runtime::Task<std::expected<std::string, std::string>> fetch_my_user_id(client::ApiHandle client);

//! The server detail of GET /servers/<id> (server, channels, categories, roles, members).
runtime::Task<std::expected<api::RestValue, std::string>> fetch_server(client::ApiHandle client,
                                                                      std::string server_id);

struct ServerHolding {
    std::string server_id;
    api::RestValue detail;
};

//! The first of the user's servers whose `list_key` list ("channels" or "roles") holds an item
//! with this id; none when no server does. Stops at the first match and at the first failure.
runtime::Task<std::expected<std::optional<ServerHolding>, std::string>> find_server_holding(
    client::ApiHandle client, std::string list_key, std::string item_id);

struct Call;
using Handler = runtime::Task<client::Outcome> (*)(Call& call);

//! One served function. `lookup` maps the requests that read before the change (server detail,
//! the search through the user's servers, the existing overwrites and their clearing); `main`
//! maps the function's own requests.
struct FunctionRow {
    std::string_view module;
    std::string_view function;
    client::FailureMapping main;
    client::FailureMapping lookup;
    Handler handler;
};

std::span<const FunctionRow> function_table();

}  // namespace quorvane::dispatch_servers
