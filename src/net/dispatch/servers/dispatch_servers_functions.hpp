#pragma once
// What the servers dispatcher's function files share: paths, reply readers, the request bodies
// more than one function builds, and the functions of its table.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/dispatch/servers/dispatch_servers.hpp"
#include "records/value/json_readers.hpp"
#include "records/rules/permissions.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::dispatch_servers {

using namespace dispatch;

// --- Shared helpers.

//! `base` + the id as one percent-encoded path segment.
std::string path(std::string_view base, std::string_view id);
std::string path(std::string_view base, std::string_view id, std::string_view tail);

//! The items of an array reply, else of its `key` array; borrowed from `reply`.
std::span<const RestValue> rest_items(const RestValue& reply, std::string_view key);
//! A REST entry's "position" as a 64-bit integer (numeric texts parsed; truncated, saturated).
std::int64_t rest_position(const RestValue& entry);
//! True when the entry's `key` is a String equal to `text`.
bool string_is(const RestValue& entry, std::string_view key, std::string_view text);
//! True when the entry's `key` is the Boolean true.
bool flag_is_true(const RestValue& entry, std::string_view key);

//! A permission mask argument made an integer, as the backend numbers its bits.
std::int64_t rest_mask(std::optional<double> flags);

//! The body of a timed mute: `durationHours`, at least one hour, from `now_ms`.
RestValue mute_body(std::optional<double> duration_hours, std::int64_t now_ms);

//! The own user id, "" when it cannot be read.
runtime::Task<std::string> own_user_id_or_empty(client::ApiHandle client);

// --- The functions, by area (each takes the call and answers its outcome).

// servers
runtime::Task<Outcome> list_my_servers(Call& call);
runtime::Task<Outcome> create_server(Call& call);
runtime::Task<Outcome> rename_server(Call& call);
runtime::Task<Outcome> delete_server(Call& call);
runtime::Task<Outcome> leave_server(Call& call);
runtime::Task<Outcome> server_stats(Call& call);
runtime::Task<Outcome> list_members(Call& call);
runtime::Task<Outcome> kick_member(Call& call);
runtime::Task<Outcome> mute_member(Call& call);
runtime::Task<Outcome> unmute_member(Call& call);
runtime::Task<Outcome> set_server_icon(Call& call);
runtime::Task<Outcome> remove_server_icon(Call& call);
runtime::Task<Outcome> generate_icon_upload_url(Call& call);
runtime::Task<Outcome> set_custom_slug(Call& call);
runtime::Task<Outcome> clear_custom_slug(Call& call);
runtime::Task<Outcome> resolve_custom_slug(Call& call);
runtime::Task<Outcome> set_invites_paused(Call& call);
runtime::Task<Outcome> set_welcome_channel(Call& call);
runtime::Task<Outcome> set_server_description(Call& call);
runtime::Task<Outcome> transfer_ownership(Call& call);
runtime::Task<Outcome> regenerate_invite_code(Call& call);
runtime::Task<Outcome> join_by_invite_code(Call& call);
// channels and categories
runtime::Task<Outcome> list_channels(Call& call);
runtime::Task<Outcome> create_channel(Call& call);
runtime::Task<Outcome> rename_channel(Call& call);
runtime::Task<Outcome> delete_channel(Call& call);
runtime::Task<Outcome> ensure_announcement_channel(Call& call);
runtime::Task<Outcome> list_categories(Call& call);
runtime::Task<Outcome> create_category(Call& call);
runtime::Task<Outcome> rename_category(Call& call);
runtime::Task<Outcome> delete_category(Call& call);
runtime::Task<Outcome> set_channel_category(Call& call);
runtime::Task<Outcome> move_channel(Call& call);
// overwrites, mutes, channel permissions
runtime::Task<Outcome> list_overwrites(Call& call);
runtime::Task<Outcome> set_overwrite(Call& call);
runtime::Task<Outcome> delete_overwrite(Call& call);
runtime::Task<Outcome> set_mute(Call& call);
runtime::Task<Outcome> list_mutes(Call& call);
runtime::Task<Outcome> my_channel_permissions(Call& call);
// roles
runtime::Task<Outcome> list_roles(Call& call);
runtime::Task<Outcome> create_role(Call& call);
runtime::Task<Outcome> update_role(Call& call);
runtime::Task<Outcome> delete_role(Call& call);
runtime::Task<Outcome> toggle_role(Call& call);
runtime::Task<Outcome> move_role(Call& call);
runtime::Task<Outcome> my_permissions(Call& call);

}  // namespace quorvane::dispatch_servers
