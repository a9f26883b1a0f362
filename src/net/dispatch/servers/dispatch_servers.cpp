/*
 * Routes the functions of the modules servers, channels and roles through one constant table, and
 * supplies the lookups and helpers their handlers share. A call enters through dispatch, which
 * hands the table and the call's parts to dispatch::run; the row's handler does the work on a
 * Call. Handlers that need a server's state first read it with fetch_server_without_members, or
 * with find_server_holding when they know a channel's id but not its server. The own user id is
 * kept between calls in the client's session, under its lock. Details read together are shared as
 * const and copied before they are changed.
 */
#include "net/dispatch/servers/dispatch_servers.hpp"

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>

#include "net/client/shared_gets.hpp"
#include "net/dispatch/servers/dispatch_servers_functions.hpp"
#include "records/member_entry_text.hpp"
#include "records/value/rest_json.hpp"
#include "util/text.hpp"

namespace quorvane::dispatch_servers {

namespace {

using namespace dispatch::letters;
// Stands in the setMute row alone: its handler tries several paths, and under this setting a 404
// leaves the call unsettled so that the next path gets its turn.
constexpr auto N = OnFailure::NotFoundTriesNext;

// Every function of the three modules with how its failed requests end it: `main` for its own
// requests, `lookup` for what it reads first (server detail, server search, existing overwrites).
constexpr auto table = std::to_array<Row>({
    {"servers", "listMyServers", P, X, {}, list_my_servers},
    {"servers", "createServer", C, X, {}, create_server},
    {"servers", "renameServer", C, X, {}, rename_server},
    {"servers", "deleteServer", C, X, {}, delete_server},
    {"servers", "leaveServer", C, X, {}, leave_server},
    {"servers", "serverStats", C, A, {}, server_stats},
    {"servers", "listMembers", A, P, {}, list_members},  // main: the presence lookups
    {"servers", "kickMember", C, X, {}, kick_member},
    {"servers", "muteMember", C, X, {{"serverId", "userId"}, "Server and user required"}, mute_member},
    {"servers", "unmuteMember", C, X, {}, unmute_member},
    {"servers", "setServerIcon", C, X, {}, set_server_icon},
    {"servers", "removeServerIcon", C, X, {}, remove_server_icon},
    {"servers", "generateIconUploadUrl", X, X, {}, generate_icon_upload_url},
    {"servers", "setCustomSlug", C, X, {}, set_custom_slug},
    {"servers", "clearCustomSlug", C, X, {}, clear_custom_slug},
    {"servers", "resolveCustomSlug", C, X, {}, resolve_custom_slug},
    {"servers", "setInvitesPaused", C, X, {}, set_invites_paused},
    {"servers", "setWelcomeChannel", C, X, {}, set_welcome_channel},
    {"servers", "setServerDescription", C, X, {}, set_server_description},
    {"servers", "transferOwnership", C, X, {}, transfer_ownership},
    {"servers", "regenerateInviteCode", C, X, {}, regenerate_invite_code},
    {"servers", "joinByInviteCode", C, X, {}, join_by_invite_code},
    {"servers", "listChannels", X, P, {}, list_channels},
    {"servers", "createChannel", C, X, {}, create_channel},
    {"servers", "renameChannel", C, X, {}, rename_channel},
    {"servers", "deleteChannel", C, X, {}, delete_channel},
    {"channels", "createTextChannel", C, X, {}, create_channel},
    {"channels", "ensureAnnouncementChannel", C, P, {}, ensure_announcement_channel},
    {"channels", "listCategories", X, P, {}, list_categories},
    {"channels", "createCategory", C, P, {}, create_category},
    {"channels", "renameCategory", X, X, {}, rename_category},
    {"channels", "deleteCategory", C, X, {}, delete_category},
    {"channels", "setChannelCategory", C, X, {}, set_channel_category},
    {"channels", "moveChannel", P, P, {}, move_channel},
    {"channels", "listOverwrites", P, X, {}, list_overwrites},
    {"channels", "setOverwrite", C, P, {}, set_overwrite},
    {"channels", "deleteOverwrite", X, X, {}, delete_overwrite},
    {"channels", "setMute", N, X, {{"targetId"}, "Mute target required"}, set_mute},
    {"channels", "listMutes", X, X, {}, list_mutes},
    {"channels", "myChannelPermissions", P, P, {}, my_channel_permissions},
    {"roles", "listRoles", X, P, {}, list_roles},
    {"roles", "createRole", C, P, {}, create_role},
    {"roles", "updateRole", C, X, {}, update_role},
    {"roles", "deleteRole", C, X, {}, delete_role},
    {"roles", "toggleRole", C, C, {}, toggle_role},
    {"roles", "moveRole", P, P, {}, move_role},
    {"roles", "myPermissions", X, P, {}, my_permissions},
});
// Checked while compiling, so a table that breaks the rules of well_formed stops the build instead
// of misrouting a call at run time.
static_assert(well_formed(table));

}  // namespace

// The table has static storage, so the span stays valid for the whole run of the program.
std::span<const dispatch::Row> rows() { return table; }

runtime::Task<Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                BackendObject args) {
    return dispatch::run(table, std::move(client), std::move(module), std::move(function), std::move(args));
}

// --- Lookups.

runtime::Task<std::expected<std::string, std::string>> fetch_my_user_id(client::ApiHandle client) {
    // Without a session token this is "", which bypasses the memory below: nothing is read from it
    // or written to it, and the request goes out each time.
    const std::string token = client::session_token(*client).value_or("");
    auto& cache = client->session;
    if (!token.empty()) {
        // The lock ends with this block and is taken anew for the write. It must not be held
        // across the co_await in between, where the coroutine may resume on another thread than
        // the one that locked the mutex.
        std::lock_guard read(cache.lock);
        // The id counts only together with the token it was stored under, so after a change of
        // account the comparison fails and the id is asked for again.
        if (cache.own_user_token == token && !cache.own_user_id.empty()) co_return cache.own_user_id;
    }
    auto reply = co_await client::send_request(client, Method::Get, "/users/me");
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    std::string id = api::value_get_string(*reply, "id");
    if (id.empty()) {
        // The id may stand at the top of the reply or inside its "user" object; the top one wins
        // when both are there.
        const auto* user = api::rest_member(*reply, "user");
        if (user) id = api::value_get_string(*user, "id");
    }
    // An empty id is not kept, so the next call asks again. The pair is stored under the token
    // read before the request: if the session changed meanwhile, the old token no longer matches
    // and the stale id is not handed out.
    if (!id.empty() && !token.empty()) {
        std::lock_guard write(cache.lock);
        cache.own_user_token = token;
        cache.own_user_id = id;
    }
    co_return id;
}

// Drops the failure text, so a caller cannot tell a failed request from a reply that names no id;
// both go on as "".
runtime::Task<std::string> own_user_id_or_empty(client::ApiHandle client) {
    auto id = co_await fetch_my_user_id(std::move(client));
    co_return id ? std::move(*id) : std::string();
}

runtime::Task<std::expected<RestValue, RestFailure>> fetch_server(client::ApiHandle client, std::string server_id) {
    auto reply = co_await client::send_rest(std::move(client), Method::Get, path("/servers/", server_id));
    co_return reply;
}

namespace {

// A server's detail without its members, as the lists that share its reply read it once: the
// document with the list left empty, and the first entry of each member they asked for.
struct DetailRead {
    // Holds an error for a failed request or unreadable JSON, and null for a reply with an empty
    // body.
    std::expected<RestValue, RestFailure> document;
    std::map<std::string, RestValue, std::less<>> kept;  // by user id
};

// Reads one reply text for all callers that share it. `wished` is the union of the members they
// asked for, and the result is const because several of them hold it at once.
std::shared_ptr<const DetailRead> read_detail(const client::SharedText& text, std::span<const std::string> wished) {
    auto read = std::make_shared<DetailRead>();
    if (!text) {
        read->document = std::unexpected(text.error());
        return read;
    }
    // An empty body is a success without content; given to the parser it would be judged as JSON
    // text instead.
    if (text::trim(*text).empty()) {
        read->document = RestValue(nullptr);
        return read;
    }
    // As a set, a member wished by several callers counts once. The size comparison below depends
    // on that: two callers wishing the same user make one wanted entry, and one kept entry
    // completes it.
    const std::set<std::string, std::less<>> wanted(wished.begin(), wished.end());
    auto& kept = read->kept;
    // Without a member to keep, the entries are passed over unread.
    api::StreamedList members{.key = "members", .item = {}, .start = [&] { kept.clear(); }};
    if (!wanted.empty()) {
        // Each entry's user id is read from its text; only the entries kept become values.
        members.item_text = [&](std::string_view entry) {
            // Once every wanted member is found, the remaining entries are passed over without
            // even reading their ids.
            if (kept.size() == wanted.size()) return;
            std::string id = api::member_user_id_text(entry);
            // The first entry of a user wins. An entry that fails to parse is not kept, so a later
            // one with the same id can still take its place.
            if (!wanted.contains(id) || kept.contains(id)) return;
            if (auto value = api::parse_rest_json(entry)) kept.emplace(std::move(id), std::move(*value));
        };
    }
    auto detail = api::parse_rest_json(*text, members);
    if (detail)
        read->document = std::move(*detail);
    else
        read->document = std::unexpected(RestFailure{0, std::move(detail.error()), {}, client::Failure::Kind::BadReply});
    return read;
}

}  // namespace

runtime::Task<std::expected<RestValue, RestFailure>> fetch_server_without_members(client::ApiHandle client,
                                                                          std::string server_id,
                                                                          std::optional<std::string> member) {
    // The lists of a server read its detail together: one request and one read for those that ask
    // at once.
    auto reading = client::shared_get_read<read_detail>(std::move(client), path("/servers/", server_id), member);
    // The read may hold entries that other callers asked for, so each caller picks out its own
    // member afterwards.
    const std::shared_ptr<const DetailRead> read = co_await std::move(reading);
    if (!read->document) co_return std::unexpected(read->document.error());
    // A copy, because the shared read is const and the member list is filled in differently for
    // each caller.
    RestValue detail = *read->document;
    RestValue kept = RestValue::array();
    if (member)
        if (const auto at = read->kept.find(*member); at != read->kept.end()) kept.push_back(at->second);
    // The list streamed stands empty in the document (or is the document): the kept entry goes there.
    if (detail.is_array()) co_return std::move(kept);
    // A detail without a "members" array is left as it is; no list is added to it.
    if (auto it = detail.find("members"); it != detail.end() && it->is_array()) *it = std::move(kept);
    co_return std::move(detail);
}

runtime::Task<std::expected<std::optional<ServerHolding>, RestFailure>> find_server_holding(
    client::ApiHandle client, std::string list_key, std::string item_id, std::optional<std::string> member) {
    // The list must outlive the loop: rest_items borrows its entries from it, also across the
    // awaits inside.
    auto list = co_await client::send_rest(client, Method::Get, "/servers");
    if (!list) co_return std::unexpected(std::move(list.error()));
    for (const auto& server : rest_items(*list, "servers")) {
        const std::string server_id = api::value_get_string(server, "id");
        // Without an id there is no detail path to ask for, so the entry is skipped rather than
        // failing the search.
        if (server_id.empty()) continue;
        auto fetching = fetch_server_without_members(client, server_id, member);
        // The details are asked for one after another, so a match in the second of ten servers
        // costs two detail requests, not ten.
        auto detail = co_await std::move(fetching);
        if (!detail) co_return std::unexpected(std::move(detail.error()));
        // Points into `detail`, which is moved out on a match; the function returns at that point,
        // so the pointer is not used again.
        const auto* items = api::rest_member(*detail, list_key);
        if (!items || !items->is_array()) continue;
        for (const auto& item : *items) {
            if (string_is(item, "id", item_id))
                co_return std::optional<ServerHolding>(ServerHolding{server_id, std::move(*detail)});
        }
    }
    co_return std::optional<ServerHolding>();
}

// --- Shared helpers.

std::string path(std::string_view base, std::string_view id) {
    return std::string(base) + client::path_segment(id);
}

// Only the id is percent-encoded; `tail` is appended as it stands and has to be valid path text
// already.
std::string path(std::string_view base, std::string_view id, std::string_view tail) {
    return path(base, id) + std::string(tail);
}

std::span<const RestValue> rest_items(const RestValue& reply, std::string_view key) {
    return api::json_array_at(reply, key);
}

std::int64_t rest_position(const RestValue& entry) {
    return api::saturating_i64(api::json_first_number(entry, {"position"}));
}

// No conversion takes place: a missing key or the number 7 does not equal the text "7".
bool string_is(const RestValue& entry, std::string_view key, std::string_view text) {
    const auto* v = api::rest_member(entry, key);
    return v && v->is_string() && v->get_ref<const std::string&>() == text;
}

// Strict about the type: 1, "true" and a missing key all count as false.
bool flag_is_true(const RestValue& entry, std::string_view key) {
    const auto* v = api::rest_member(entry, key);
    return v && v->is_boolean() && v->get<bool>();
}

std::int64_t rest_mask(std::optional<double> flags) {
    // Only the low nine bits are flags; the cast keeps them whatever the sign.
    const auto bits = static_cast<api::PermissionFlags>(api::saturating_i64(flags.value_or(0)));
    return api::rest_bits_from_permission_flags(bits);
}

RestValue mute_body(std::optional<double> duration_hours, std::int64_t now_ms) {
    // A missing duration means one hour, and 0.5 is raised to one hour as well.
    double hours = duration_hours.value_or(1);
    if (!(hours >= 1)) hours = 1;  // NaN counts as below one hour too
    // 1.5 hours become 5'400'000 ms here.
    const std::int64_t duration = api::saturating_i64(api::round_half_away(hours * 3'600'000.0));
    // A clock below zero counts as 0, which also keeps the subtraction max - now below from
    // overflowing. With now at 1'000 and two hours, the expiry is 7'201'000.
    const std::int64_t now = std::max<std::int64_t>(0, now_ms);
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
