// The server functions of the servers dispatcher.
#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "net/client/presence_lookup.hpp"
#include "net/client/shared_gets.hpp"
#include "net/dispatch/servers/dispatch_servers_functions.hpp"
#include "records/member_records.hpp"
#include "records/member_values.hpp"
#include "records/rules/sort_orders.hpp"
#include "records/server_records.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::dispatch_servers {

namespace {

// One request that creates something; answers the new id ("" when the reply names none).
runtime::Task<Outcome> create(Call& c, std::string target, RestValue body, std::string_view key) {
    // `key` names the entity in the reply whose id is answered. A failed request ends here, so no
    // id is looked for in it.
    auto reply = co_await c.send(Method::Post, std::move(target), std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok(api::json_entity_id(*reply, key));
}

// The last-seen times of these users, a bounded number of lookups at a time; a failed lookup gives 0.
runtime::Task<api::LastSeenMap> gather_last_seen(client::ApiHandle client, std::vector<std::string> user_ids) {
    api::LastSeenMap seen;
    // No users means no lookups: the empty map goes back at once.
    if (user_ids.empty()) co_return seen;
    auto results = co_await client::fetch_last_seen_of(std::move(client), std::move(user_ids));
    for (const auto& r : results) seen[r.user_id] = static_cast<double>(r.last_seen_at);
    co_return seen;
}

// Lets a caller read through a member that may be absent without testing for it first. The null
// value is static, so the reference to it stays valid; a reference to a found member lasts only as
// long as `object`.
const RestValue& member_or_null(const RestValue& object, std::string_view key) {
    static const RestValue null_value;
    const auto* v = api::rest_member(object, key);
    return v ? *v : null_value;
}

}  // namespace

// Turns the text of the server's detail straight into member records. The last-seen times are not
// looked up here; fetch_members adds them.
runtime::Task<std::expected<std::vector<api::Member>, RestFailure>> fetch_member_list(client::ApiHandle client,
                                                                             std::string server_id) {
    const std::string base_url = client->base_url;
    // Read with the server's other lists, which ask for the same detail at the same time.
    auto sending = client::shared_get_text(client, path("/servers/", server_id));
    client::SharedReply reply = co_await std::move(sending);
    // The reply may be shared with other readers, so its error is copied out and its text is only
    // read, never moved from.
    if (!*reply) co_return std::unexpected(reply->error());
    // A blank reply counts as a server with no members and doesn't reach the record reader, which
    // could otherwise report it as a bad reply.
    if (text::trim(**reply).empty()) co_return std::vector<api::Member>();
    auto records = api::read_member_records(**reply, base_url, {});
    // A text that can't be read as members becomes a BadReply failure, so callers handle it the
    // same way as a failed request.
    if (!records) co_return std::unexpected(RestFailure{0, std::move(records.error()), {}, client::Failure::Kind::BadReply});
    co_return std::move(*records);
}

// Reads the list first and then the last-seen times, as the lookups need the user ids from the
// list. Only a failed list fails the call.
runtime::Task<std::expected<std::vector<api::Member>, RestFailure>> fetch_members(client::ApiHandle client,
                                                                         std::string server_id) {
    auto listing = fetch_member_list(client, std::move(server_id));
    auto members = co_await std::move(listing);
    if (!members) co_return members;
    // The ids are copied, not moved, because the members need theirs again when the times are
    // matched to them below.
    std::vector<std::string> ids;
    ids.reserve(members->size());
    for (const auto& m : *members) ids.push_back(m.user_id);
    auto gathering = gather_last_seen(client, std::move(ids));
    const api::LastSeenMap seen = co_await std::move(gathering);
    // A member without an entry in the map keeps the time its record came with. The times are held
    // as doubles, and a plain cast of one outside the integer's range would be undefined, hence
    // the saturating conversion.
    for (auto& m : *members)
        if (const auto at = seen.find(m.user_id); at != seen.end()) m.last_seen_at = api::saturating_i64(at->second);
    co_return members;
}

runtime::Task<Outcome> list_my_servers(Call& c) {
    auto reply = co_await c.send(Method::Get, "/servers");
    if (!reply) co_return c.fail(std::move(reply.error()));
    // Asked for after the list has come, so a failed list costs no second lookup. Each server is
    // reshaped with this id at hand.
    const std::string me = co_await own_user_id_or_empty(c.client());
    BackendArray servers;
    for (const auto& item : rest_items(*reply, "servers"))
        if (item.is_object()) servers.push_back(api::reshape_server(item, me, c.base_url()));
    // Servers that compare equal stay in the order of the reply.
    std::stable_sort(servers.begin(), servers.end(), api::server_before);
    co_return ok(std::move(servers));
}

// Not a coroutine itself: it reads the arguments at once and returns the task of create. That task
// holds `c` by reference, so the Call must outlive it. The functions below that return request_for
// directly are built the same way.
runtime::Task<Outcome> create_server(Call& c) {
    return create(c, "/servers", json_body("name", c.args().text("name")), "server");
}

runtime::Task<Outcome> rename_server(Call& c) {
    return request_for(c, Method::Patch, path("/servers/", c.args().text("serverId")),
                       json_body("name", c.args().text("name")));
}

runtime::Task<Outcome> delete_server(Call& c) {
    return request_for(c, Method::Delete, path("/servers/", c.args().text("serverId")), {});
}

runtime::Task<Outcome> leave_server(Call& c) {
    return request_for(c, Method::Post, path("/servers/", c.args().text("serverId"), "/leave"), {});
}

// Puts together two replies: the statistics, without which the call fails, and the server's
// detail, which may fail without failing the call. Without the detail the voice channels, the
// creation time and the oldest member stay at zero or empty.
runtime::Task<Outcome> server_stats(Call& c) {
    const std::string server_id = c.args().text("serverId");
    auto stats = co_await c.send(Method::Get, path("/servers/", server_id, "/stats"));
    if (!stats) co_return c.fail(std::move(stats.error()));
    const RestValue& s = *stats;

    double text_channels = 0, voice_channels = 0, created_at = 0, oldest_joined = 0;
    std::string oldest_name;
    auto detail = co_await fetch_server(c.client(), server_id);
    if (detail) {
        // Whatever isn't marked "voice" counts as a text channel, including a channel with no type
        // at all.
        for (const auto& channel : rest_items(*detail, "channels")) {
            if (string_is(channel, "channel_type", "voice"))
                voice_channels += 1;
            else
                text_channels += 1;
        }
        for (const auto& member : rest_items(*detail, "members")) {
            const double joined = api::json_first_number(member, {"joined_at", "joinedAt"});
            // Times of 0 or less are passed over, and 0 in oldest_joined means none was found yet.
            // With 0, 500 and 300 the first is skipped, 500 is taken and 300 replaces it; a later
            // 300 would not, so the first of equals stays.
            if (joined > 0 && (oldest_joined == 0 || joined < oldest_joined)) {
                oldest_joined = joined;
                oldest_name = api::json_first_str(member, {"display_name", "displayName", "username"});
            }
        }
        // A detail without a "server" member is read as null here instead of needing a branch of
        // its own.
        created_at = api::json_first_number(member_or_null(*detail, "server"), {"created_at", "createdAt"});
    } else {
        // The statistics alone still answer; only the detail knows voice channels and members.
        text_channels = api::json_first_number(s, {"channels"});
    }

    BackendObject out;
    // Each count is looked for under several names, since the replies don't spell them all one
    // way.
    out["memberCount"] = api::json_first_number(s, {"members", "member_count", "memberCount"});
    out["textChannels"] = text_channels;
    out["voiceChannels"] = voice_channels;
    out["roleCount"] = api::json_first_number(s, {"roles", "role_count", "roleCount"});
    out["messageCount"] = api::json_first_number(s, {"messages", "message_count", "messageCount"});
    out["messagesCapped"] = false;
    out["createdAt"] = created_at;
    out["oldestMemberName"] = oldest_name;
    out["oldestMemberJoinedAt"] = oldest_joined;
    co_return ok(std::move(out));
}

// Answers the members in the order fetch_members gives them; nothing is sorted here.
runtime::Task<Outcome> list_members(Call& c) {
    auto fetching = fetch_members(c.client(), c.args().text("serverId"));
    auto members = co_await std::move(fetching);
    if (!members) co_return c.fail(std::move(members.error()), Role::Lookup);
    BackendArray out;
    out.reserve(members->size());
    for (const auto& member : *members) out.push_back(api::member_value(member));
    co_return ok(std::move(out));
}

runtime::Task<Outcome> kick_member(Call& c) {
    // The inner path joins the server's id between its two pieces, and the outer one adds the
    // user's: server 7 and user 9 give /servers/7/members/9.
    const std::string target = path(path("/servers/", c.args().text("serverId"), "/members/"),
                                     c.args().text("userId"));
    return request_for(c, Method::Delete, target, {});
}

runtime::Task<Outcome> mute_member(Call& c) {
    const std::string server_id = c.args().text("serverId");
    const std::string user_id = c.args().text("userId");
    // The hours may be missing; mute_body gets them as they came, with the present time to reckon
    // from.
    RestValue body = mute_body(c.args().number("durationHours"), c.now_ms());
    const auto reason = c.args().maybe_text("reason");
    // An empty reason is left out of the body, just like a missing one.
    if (reason && !reason->empty()) body["reason"] = *reason;
    return request_for(c, Method::Post, path(path("/servers/", server_id, "/members/"), user_id, "/mute"),
                       std::move(body));
}

runtime::Task<Outcome> unmute_member(Call& c) {
    // The same address as mute_member uses; the method alone tells lifting a mute from setting
    // one.
    const std::string target =
        path(path("/servers/", c.args().text("serverId"), "/members/"), c.args().text("userId"), "/mute");
    return request_for(c, Method::Delete, target, {});
}

runtime::Task<Outcome> set_server_icon(Call& c) {
    const auto icon = c.args().maybe_text("iconStorageId");
    // iconStorageId wins whenever it is given, even if it is empty; storageId is read only when it
    // is absent.
    const std::string key = icon ? *icon : c.args().text("storageId");
    // Built from the same key the request stores, and handed to request_for beside the body, which
    // itself carries the key and not the URL.
    std::string url = client::file_url(*c.client(), key);
    return request_for(c, Method::Patch, path("/servers/", c.args().text("serverId")),
                       json_body("icon_storage_key", key), std::move(url));
}

runtime::Task<Outcome> remove_server_icon(Call& c) {
    // The null is sent on purpose: leaving the key out would not name the field to clear.
    // clear_custom_slug does the same.
    return request_for(c, Method::Patch, path("/servers/", c.args().text("serverId")),
                       json_body("icon_storage_key", nullptr));
}

// Sends no request; every call gets this message.
runtime::Task<Outcome> generate_icon_upload_url(Call&) { co_return message("Icon upload is handled internally now"); }

runtime::Task<Outcome> set_custom_slug(Call& c) {
    // The slug goes out as typed. Case is evened out when a link is matched, in server_of_link.
    return request_for(c, Method::Patch, path("/servers/", c.args().text("serverId")),
                       json_body("custom_slug", c.args().text("slug")));
}

runtime::Task<Outcome> clear_custom_slug(Call& c) {
    return request_for(c, Method::Patch, path("/servers/", c.args().text("serverId")),
                       json_body("custom_slug", nullptr));
}

// The server a link's code names: its custom URL (letters in any case) or, failing that, its
// invite code as written, which is what the links "Copy link" makes carry.
const api::RestValue* server_of_link(std::span<const api::RestValue> servers, std::string_view code) {
    // Two passes, so that a custom URL anywhere in the list wins over an invite code. For "ABC", a
    // second server with the slug "abc" is chosen over a first one whose invite code is "ABC". The
    // result points into `servers` and lasts no longer than they do.
    const std::string slug = text::ascii_lower(code);
    for (const auto& server : servers) {
        const auto* stored = api::rest_member(server, "custom_slug");
        // The slug may be absent or null, so its type is tested before get_ref, which needs a
        // string.
        if (stored && stored->is_string() && text::ascii_lower(stored->get_ref<const std::string&>()) == slug)
            return &server;
    }
    for (const auto& server : servers)
        if (api::value_get_string(server, "invite_code") == code) return &server;
    return nullptr;
}

runtime::Task<Outcome> resolve_custom_slug(Call& c) {
    const std::string code(text::trim(c.args().text("slug")));
    // An empty code must stop here, since in server_of_link it would equal an empty slug or an
    // empty invite code.
    if (code.empty()) co_return ok(nullptr);
    // Asked as anyone would ask: with the session the backend answers with the caller's own
    // servers, which never hold the one a link invites to.
    auto reply = co_await c.send(Method::Get, "/servers", {}, client::Sign::Anonymous);
    if (!reply) co_return c.fail(std::move(reply.error()));
    const auto* server = server_of_link(rest_items(*reply, "servers"), code);
    // A code that names no server is an ordinary answer, null, and not a failure; only a failed
    // request is one.
    if (!server) co_return ok(nullptr);
    BackendObject out;
    out["serverId"] = api::value_get_string(*server, "id");
    out["name"] = api::value_get_string(*server, "name");
    out["iconUrl"] = api::rest_server_icon_url(*server, c.base_url());
    out["invitesPaused"] = flag_is_true(*server, "invites_paused");
    out["inviteCode"] = api::value_get_string(*server, "invite_code");
    co_return ok(std::move(out));
}

runtime::Task<Outcome> set_invites_paused(Call& c) {
    // A call without the flag counts as false and so turns the pause off.
    const bool paused = c.args().flag("paused").value_or(false);
    return request_for(c, Method::Patch, path("/servers/", c.args().text("serverId")),
                       json_body("invites_paused", paused));
}

runtime::Task<Outcome> set_welcome_channel(Call& c) {
    const std::string channel_id = c.args().text("channelId");
    // Starts as null, which is what a blank channel id sends. The trimming serves the test alone:
    // an id that isn't blank goes out as it was given.
    RestValue body{{"welcome_channel_id", nullptr}};
    if (!text::trim(channel_id).empty()) body["welcome_channel_id"] = channel_id;
    return request_for(c, Method::Patch, path("/servers/", c.args().text("serverId")), std::move(body));
}

runtime::Task<Outcome> set_server_description(Call& c) {
    return request_for(c, Method::Patch, path("/servers/", c.args().text("serverId")),
                       json_body("description", c.args().text("description")));
}

runtime::Task<Outcome> transfer_ownership(Call& c) {
    // The caller's newOwnerId goes to the backend under the name "userId".
    return request_for(c, Method::Post, path("/servers/", c.args().text("serverId"), "/transfer"),
                       json_body("userId", c.args().text("newOwnerId")));
}

runtime::Task<Outcome> regenerate_invite_code(Call& c) {
    auto reply = co_await c.send(Method::Post, path("/servers/", c.args().text("serverId"), "/invite/regenerate"));
    if (!reply) co_return c.fail(std::move(reply.error()));
    std::string code = api::value_get_string(*reply, "invite_code");
    // A reply that succeeds but holds no code is answered with a message, so the caller never gets
    // an empty code as if it were a new one.
    if (code.empty()) co_return message("Server did not return a new invite code");
    co_return ok(std::move(code));
}

runtime::Task<Outcome> join_by_invite_code(Call& c) {
    // Shares create with create_server, so joining answers the id of the server joined.
    return create(c, "/servers/join", json_body("inviteCode", c.args().text("inviteCode")), "server");
}

}  // namespace quorvane::dispatch_servers
