#include "net/dispatch/servers/dispatch_servers.hpp"

#include <array>
#include <chrono>
#include <limits>
#include <mutex>
#include <shared_mutex>

#include "net/dispatch/servers/dispatch_servers_frame.hpp"

namespace quorvane::dispatch_servers {

namespace {

using enum client::FailureMapping;

// Every function of the three modules with how its failed requests end it: `main` for its own
// requests, `lookup` for what it reads first (server detail, server search, existing overwrites).
constexpr std::array<FunctionRow, 47> functions{{
    {"servers", "listMyServers", Passed, NoRequest, list_my_servers},
    {"servers", "createServer", Cleaned, NoRequest, create_server},
    {"servers", "renameServer", Cleaned, NoRequest, rename_server},
    {"servers", "deleteServer", Cleaned, NoRequest, delete_server},
    {"servers", "leaveServer", Cleaned, NoRequest, leave_server},
    {"servers", "serverStats", Cleaned, Absorbed, server_stats},
    {"servers", "listMembers", Absorbed, Passed, list_members},  // main: the presence lookups
    {"servers", "kickMember", Cleaned, NoRequest, kick_member},
    {"servers", "muteMember", Cleaned, NoRequest, mute_member},
    {"servers", "unmuteMember", Cleaned, NoRequest, unmute_member},
    {"servers", "setServerIcon", Cleaned, NoRequest, set_server_icon},
    {"servers", "removeServerIcon", Cleaned, NoRequest, remove_server_icon},
    {"servers", "generateIconUploadUrl", NoRequest, NoRequest, generate_icon_upload_url},
    {"servers", "setCustomSlug", Cleaned, NoRequest, set_custom_slug},
    {"servers", "clearCustomSlug", Cleaned, NoRequest, clear_custom_slug},
    {"servers", "resolveCustomSlug", Cleaned, NoRequest, resolve_custom_slug},
    {"servers", "setInvitesPaused", Cleaned, NoRequest, set_invites_paused},
    {"servers", "setWelcomeChannel", Cleaned, NoRequest, set_welcome_channel},
    {"servers", "setServerDescription", Cleaned, NoRequest, set_server_description},
    {"servers", "transferOwnership", Cleaned, NoRequest, transfer_ownership},
    {"servers", "regenerateInviteCode", Cleaned, NoRequest, regenerate_invite_code},
    {"servers", "joinByInviteCode", Cleaned, NoRequest, join_by_invite_code},
    {"servers", "listChannels", NoRequest, Passed, list_channels},
    {"servers", "createChannel", Cleaned, NoRequest, create_channel},
    {"servers", "renameChannel", Cleaned, NoRequest, rename_channel},
    {"servers", "deleteChannel", Cleaned, NoRequest, delete_channel},
    {"channels", "createTextChannel", Cleaned, NoRequest, create_channel},
    {"channels", "ensureAnnouncementChannel", Cleaned, Passed, ensure_announcement_channel},
    {"channels", "listCategories", NoRequest, Passed, list_categories},
    {"channels", "createCategory", Cleaned, Passed, create_category},
    {"channels", "renameCategory", NoRequest, NoRequest, rename_category},
    {"channels", "deleteCategory", Cleaned, NoRequest, delete_category},
    {"channels", "setChannelCategory", Cleaned, NoRequest, set_channel_category},
    {"channels", "moveChannel", Passed, Passed, move_channel},
    {"channels", "listOverwrites", Passed, NoRequest, list_overwrites},
    {"channels", "setOverwrite", Cleaned, Passed, set_overwrite},
    {"channels", "deleteOverwrite", NoRequest, NoRequest, delete_overwrite},
    {"channels", "setMute", NotFoundTriesNext, NoRequest, set_mute},
    {"channels", "listMutes", NoRequest, NoRequest, list_mutes},
    {"channels", "myChannelPermissions", Passed, Passed, my_channel_permissions},
    {"roles", "listRoles", NoRequest, Passed, list_roles},
    {"roles", "createRole", Cleaned, Passed, create_role},
    {"roles", "updateRole", Cleaned, NoRequest, update_role},
    {"roles", "deleteRole", Cleaned, NoRequest, delete_role},
    {"roles", "toggleRole", Cleaned, Cleaned, toggle_role},
    {"roles", "moveRole", Passed, Passed, move_role},
    {"roles", "myPermissions", NoRequest, Passed, my_permissions},
}};

// The id GET /users/me gave for one session token; consulted only for that same token.
struct OwnUserIdCache {
    std::shared_mutex lock;
    std::string token;
    std::string user_id;
};

OwnUserIdCache& own_user_id_cache() {
    static OwnUserIdCache cache;
    return cache;
}

}  // namespace

std::span<const FunctionRow> function_table() { return functions; }

runtime::Task<Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                BackendObject args) {
    for (const auto& row : functions) {
        if (row.module != module || row.function != function) continue;
        Call call{std::move(client), std::move(args), row};
        auto outcome = co_await row.handler(call);
        co_return outcome;
    }
    co_return client::unknown_function(module, function);
}

// --- Lookups.

runtime::Task<std::expected<std::string, std::string>> fetch_my_user_id(client::ApiHandle client) {
    const std::string token = client::session_token(*client).value_or("");
    auto& cache = own_user_id_cache();
    if (!token.empty()) {
        std::shared_lock read(cache.lock);
        if (cache.token == token && !cache.user_id.empty()) co_return cache.user_id;
    }
    auto reply = co_await client::send_request(client, Method::Get, "/users/me");
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    std::string id = api::value_get_string(*reply, "id");
    if (id.empty()) {
        const auto* user = api::rest_member(*reply, "user");
        if (user) id = api::value_get_string(*user, "id");
    }
    if (!id.empty() && !token.empty()) {
        std::unique_lock write(cache.lock);
        cache.token = token;
        cache.user_id = id;
    }
    co_return id;
}

runtime::Task<std::string> own_user_id_or_empty(client::ApiHandle client) {
    auto id = co_await fetch_my_user_id(std::move(client));
    co_return id ? std::move(*id) : std::string();
}

runtime::Task<std::expected<RestValue, std::string>> fetch_server(client::ApiHandle client, std::string server_id) {
    auto reply = co_await client::send_request(std::move(client), Method::Get, path("/servers/", server_id));
    co_return reply;
}

runtime::Task<std::expected<std::optional<ServerHolding>, std::string>> find_server_holding(
    client::ApiHandle client, std::string list_key, std::string item_id) {
    auto list = co_await client::send_request(client, Method::Get, "/servers");
    if (!list) co_return std::unexpected(std::move(list.error()));
    for (const auto& server : rest_items(*list, "servers")) {
        const std::string server_id = api::value_get_string(server, "id");
        if (server_id.empty()) continue;
        auto detail = co_await fetch_server(client, server_id);
        if (!detail) co_return std::unexpected(std::move(detail.error()));
        const auto* items = api::rest_member(*detail, list_key);
        if (!items || !items->is_array()) continue;
        for (const auto& item : *items) {
            if (string_is(item, "id", item_id))
                co_return std::optional<ServerHolding>(ServerHolding{server_id, std::move(*detail)});
        }
    }
    co_return std::optional<ServerHolding>();
}

// --- Frame helpers.

std::string arg_text(const BackendObject& args, std::string_view key) {
    return api::json_get_str(args, key).value_or(std::string());
}

std::optional<double> arg_float(const BackendObject& args, std::string_view key) {
    const auto* v = api::value_field(args, key);
    if (!v) return std::nullopt;
    if (const auto* i = v->as_int64()) return static_cast<double>(*i);
    if (const auto* d = v->as_float64()) return *d;
    return std::nullopt;
}

std::optional<bool> arg_flag(const BackendObject& args, std::string_view key) {
    const auto* v = api::value_field(args, key);
    const bool* b = v ? v->as_bool() : nullptr;
    return b ? std::optional<bool>(*b) : std::nullopt;
}

Outcome value(BackendValue v) {
    // Filled in place: g++ 12 misreads a moved variant as uninitialised on the other road.
    Outcome out{std::in_place};
    out->value = std::move(v);
    return out;
}

Outcome message(std::string text) { return BackendReply::error_message(std::move(text)); }

std::string path(std::string_view base, std::string_view id) {
    return std::string(base) + client::path_segment(id);
}

std::string path(std::string_view base, std::string_view id, std::string_view tail) {
    return path(base, id) + std::string(tail);
}

std::span<const RestValue> rest_items(const RestValue& reply, std::string_view key) {
    return api::json_array_at(reply, key);
}

RestValue field(std::string_view key, RestValue value) {
    RestValue object = RestValue::object();
    object[std::string(key)] = std::move(value);
    return object;
}

std::int64_t rest_position(const RestValue& entry) {
    return api::saturating_i64(api::json_first_number(entry, {"position"}));
}

bool string_is(const RestValue& entry, std::string_view key, std::string_view text) {
    const auto* v = api::rest_member(entry, key);
    return v && v->is_string() && v->get_ref<const std::string&>() == text;
}

bool flag_is_true(const RestValue& entry, std::string_view key) {
    const auto* v = api::rest_member(entry, key);
    return v && v->is_boolean() && v->get<bool>();
}

std::int64_t rest_mask(std::optional<double> flags) {
    // Only the low nine bits are flags; the cast keeps them whatever the sign.
    const auto bits = static_cast<api::PermissionFlags>(api::saturating_i64(flags.value_or(0)));
    return api::rest_bits_from_permission_flags(bits);
}

RestValue mute_body(std::optional<double> duration_hours) {
    double hours = duration_hours.value_or(1);
    if (!(hours >= 1)) hours = 1;  // NaN counts as below one hour too
    const std::int64_t duration = api::saturating_i64(api::round_half_away(hours * 3'600'000.0));
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t now =
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
    // A huge duration saturates instead of wrapping into the past.
    const std::int64_t expiry =
        duration > std::numeric_limits<std::int64_t>::max() - now ? std::numeric_limits<std::int64_t>::max()
                                                                  : now + duration;
    return RestValue{{"permanent", false},
                     {"duration_ms", duration},
                     {"durationMs", duration},
                     {"duration_hours", api::saturating_i64(hours)},
                     {"expires_at", expiry},
                     {"mute_expires_at", expiry}};
}

}  // namespace quorvane::dispatch_servers
