// Permission overwrites, notification mutes and the user's permissions in one channel.
#include <vector>

#include "net/dispatch/servers/dispatch_servers_functions.hpp"
#include "records/member_entry.hpp"

namespace quorvane::dispatch_servers {

namespace {

// One place a mute may live; the backend has moved them between versions, so several are tried.
struct MuteCandidate {
    // DELETE candidates carry no body. Path and body are moved into the request, so each candidate
    // serves for one attempt.
    Method method;
    std::string path;
    std::optional<RestValue> body;
};

}  // namespace

// Entries that are not objects are skipped; the others keep the order of the reply.
runtime::Task<Outcome> list_overwrites(Call& c) {
    auto reply = co_await c.send(Method::Get, path("/channels/", c.args().text("conversationId"), "/overwrites"));
    if (!reply) co_return c.fail(std::move(reply.error()));
    BackendArray out;
    for (const auto& overwrite : rest_items(*reply, "overwrites"))
        if (overwrite.is_object()) out.push_back(api::reshape_overwrite(overwrite));
    co_return ok(std::move(out));
}

runtime::Task<Outcome> set_overwrite(Call& c) {
    const std::string channel_id = c.args().text("conversationId");
    const std::string target_type = c.args().text("targetType");
    const std::string target_id = c.args().text("targetId");
    // A missing mask counts as 0, so a call with neither mask takes the removal branch below.
    const std::int64_t allow = api::saturating_i64(c.args().number("allow").value_or(0));
    const std::int64_t deny = api::saturating_i64(c.args().number("deny").value_or(0));

    if (allow == 0 && deny == 0) {
        // Nothing allowed or denied: the overwrite goes away, when there is one.
        auto reply = co_await c.send(Method::Get, path("/channels/", channel_id, "/overwrites"));
        if (!reply) co_return c.fail(std::move(reply.error()), Role::Lookup);
        for (const auto& overwrite : rest_items(*reply, "overwrites")) {
            // Type and id must both match, so a role and a user that happened to share an id would
            // still be told apart.
            if (!string_is(overwrite, "target_type", target_type) || !string_is(overwrite, "target_id", target_id))
                continue;
            const std::string id = api::value_get_string(overwrite, "id");
            if (id.empty()) break;
            // The inner path encodes the channel id and the outer one the overwrite id, giving
            // /channels/<channel>/overwrites/<overwrite>. Passing the joined text through as one
            // id would encode its slashes too.
            auto removed = co_await c.send(Method::Delete, path(path("/channels/", channel_id, "/overwrites/"), id));
            // The removal ends under the lookup setting, like the read before it; the main setting
            // covers the PUT below.
            if (!removed) co_return c.fail(std::move(removed.error()), Role::Lookup);
            break;
        }
        // Reached without a match as well, so clearing an overwrite that does not exist succeeds.
        co_return ok(nullptr);
    }

    RestValue body{{"targetType", target_type},
                   {"targetId", target_id},
                   {"allow", rest_mask(static_cast<double>(allow))},
                   {"deny", rest_mask(static_cast<double>(deny))}};
    auto reply = co_await c.send(Method::Put, path("/channels/", channel_id, "/overwrites"),
                                               std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok(nullptr);
}

runtime::Task<Outcome> delete_overwrite(Call&) { co_return ok(nullptr); }

runtime::Task<Outcome> list_mutes(Call&) { co_return ok(BackendArray{}); }

// Builds a list of requests for the scope and direction, then sends them in order until one
// succeeds or fails with something other than a 404.
runtime::Task<Outcome> set_mute(Call& c) {
    const std::string scope = c.args().text("scope");
    const std::string target = c.args().text("targetId");
    // A call without the flag means mute, not unmute.
    const bool mute = c.args().flag("muted").value_or(true);
    const auto hours = c.args().number("durationHours");

    // Every scope other than "server" is treated as a conversation.
    const bool server = scope == "server";
    const RestValue body = mute_body(hours, c.now_ms());
    // Takes its duration and expiry from `body`, so the mute ends at the same moment whichever
    // path accepts it. The target stands here unencoded because it is a JSON value, while `seg` is
    // for paths.
    const RestValue preference{{"scope", server ? "server" : "conversation"},
                               {"targetId", target},
                               {"duration_ms", body["duration_ms"]},
                               {"expires_at", body["expires_at"]}};
    const std::string seg = client::path_segment(target);
    std::vector<MuteCandidate> candidates;
    if (server && mute) {
        candidates = {{Method::Post, "/servers/" + seg + "/mute", body}, {Method::Post, "/prefs/mutes", preference}};
    } else if (server) {
        candidates = {{Method::Delete, "/servers/" + seg + "/mute", {}},
                      {Method::Delete, "/prefs/mutes/server/" + seg, {}}};
    } else if (mute) {
        candidates = {{Method::Post, "/channels/" + seg + "/mute", body},
                      {Method::Post, "/conversations/" + seg + "/mute", body},
                      {Method::Post, "/prefs/mutes", preference}};
    } else {
        candidates = {{Method::Delete, "/channels/" + seg + "/mute", {}},
                      {Method::Delete, "/conversations/" + seg + "/mute", {}},
                      {Method::Delete, "/prefs/mutes/conversation/" + seg, {}}};
    }

    RestFailure last_not_found;
    // For a muted conversation, a 404 from /channels and a success from /conversations end the
    // call there; /prefs/mutes is not asked.
    for (auto& candidate : candidates) {
        auto reply = co_await c.send(candidate.method, std::move(candidate.path),
                                                   std::move(candidate.body));
        if (reply) co_return ok(nullptr);
        // Gives an outcome for failures that end the call and nothing for a 404, so a lost
        // connection, say, is not followed by further attempts.
        if (auto settled = c.settle(reply.error())) co_return std::move(*settled);
        // Moved only now, since settle above still reads the error. The list has at least two
        // candidates, so after the loop this holds a real reply.
        last_not_found = std::move(reply.error());
    }
    // Every path answered 404: the last refusal is the user's answer.
    co_return *settle(OnFailure::Cleaned, std::move(last_not_found));
}

runtime::Task<Outcome> my_channel_permissions(Call& c) {
    const std::string channel_id = c.args().text("conversationId");
    // Read first because the search keeps the member entry of this one user, and the role ids
    // below come from that entry.
    const std::string me = co_await own_user_id_or_empty(c.client());
    auto finding = find_server_holding(c.client(), "channels", channel_id, me);
    auto holding = co_await std::move(finding);
    if (!holding) co_return c.fail(std::move(holding.error()), Role::Lookup);

    // Puts each successful answer into one shape; the flags become a double and canSend is derived
    // from the same flags, so the two cannot disagree.
    auto answer = [](api::PermissionFlags flags) {
        BackendObject out;
        out["permissions"] = static_cast<double>(flags);
        out["canSend"] = (flags & api::permission::send_messages) != 0;
        out["canView"] = true;
        return ok(std::move(out));
    };
    // A conversation no server holds is a direct or group chat: nothing restricts it.
    if (!*holding) co_return answer(api::permission::all);

    const RestValue& detail = (*holding)->detail;
    const auto server = api::compute_server_permissions(detail, me);
    // The owner's flags are final: the channel's overwrites are neither requested nor applied.
    if (server.is_owner) co_return answer(server.flags);

    const RestValue* everyone = api::find_default_role(rest_items(detail, "roles"));
    // Without a default role the id is "", and the calculation goes on.
    const std::string everyone_id = everyone ? api::value_get_string(*everyone, "id") : std::string();
    const RestValue* member = api::find_member_by_user_id(rest_items(detail, "members"), me);
    // No entry for the user means no roles, not a failure; the overwrites are then applied with an
    // empty role list.
    const std::vector<std::string> role_ids = member ? api::json_role_ids(*member) : std::vector<std::string>{};

    // Asked for last, once the answers that need no overwrites are settled. Its failure ends under
    // the main setting, while that of the server search counts as a lookup.
    auto reply = co_await c.send(Method::Get, path("/channels/", channel_id, "/overwrites"));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return answer(
        api::apply_channel_overwrites(server.flags, everyone_id, me, role_ids, rest_items(*reply, "overwrites")));
}

}  // namespace quorvane::dispatch_servers
