#pragma once
// The servers dispatcher (modules servers, channels, roles) and its shared lookups.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/dispatch/frame.hpp"
#include "records/member_entry.hpp"

namespace quorvane::dispatch_servers {

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
//! Every function of the three modules: `main` maps its own requests, `lookup` what it reads
//! first (server detail, the search through the user's servers, existing overwrites).
std::span<const dispatch::Row> rows();

//! The signed-in user's id ("" when the reply names none) or the request's failure text. Kept in
//! the client's session memory for the token it was asked with.
runtime::Task<std::expected<std::string, std::string>> fetch_my_user_id(client::ApiHandle client);

//! The server detail of GET /servers/<id> (server, channels, categories, roles, members).
runtime::Task<std::expected<api::RestValue, client::RestFailure>> fetch_server(client::ApiHandle client,
                                                                      std::string server_id);
//! The same detail read as it streams in, its member list holding only the first entry of
//! `member` (by `member_user_id`; none without one): what the callers other than the member
//! list read of it, so the members of a large server are never held. Those that ask for it
//! together share one request and one read of its text (the member list shares the request
//! alone).
runtime::Task<std::expected<api::RestValue, client::RestFailure>> fetch_server_without_members(
    client::ApiHandle client, std::string server_id, std::optional<std::string> member = std::nullopt);

//! A server's members as records in the column's order, without their presence: the member
//! column's road, which looks up the presence of the rows in view only.
runtime::Task<std::expected<std::vector<api::Member>, client::RestFailure>> fetch_member_list(client::ApiHandle client,
                                                                                     std::string server_id);
//! A server's members as records in the column's order, each one's last-seen time looked up:
//! `servers:listMembers` without the values in between. The detail is read as it streams in, so
//! no document of its members is ever held.
runtime::Task<std::expected<std::vector<api::Member>, client::RestFailure>> fetch_members(client::ApiHandle client,
                                                                                 std::string server_id);

struct ServerHolding {
    std::string server_id;
    api::RestValue detail;
};

//! The first of the user's servers whose `list_key` list ("channels" or "roles") holds an item
//! with this id; none when no server does. Stops at the first match and at the first failure.
//! Each detail is read as fetch_server_without_members reads it, keeping `member`'s entry.
runtime::Task<std::expected<std::optional<ServerHolding>, client::RestFailure>> find_server_holding(
    client::ApiHandle client, std::string list_key, std::string item_id,
    std::optional<std::string> member = std::nullopt);

}  // namespace quorvane::dispatch_servers
