/*
 * Makes the server, channel, role and join-link calls and turns each outcome into one result
 * message. A single call is looked up in server_rows by its enum value: run_server_call hands the
 * row to run_call, and server_call_result applies the same row to an outcome already at hand. The
 * readers above the table share text_in and failure_in for errors, and the wrappers servers, roles
 * and links for the area of the message. Setting an icon and looking up presence are coroutines of
 * their own: the first needs an upload before its call, the second joins many replies into one
 * message.
 */
#include "tasks/server_tasks.hpp"

#include <array>
#include <initializer_list>
#include <optional>

#include "net/client/presence_lookup.hpp"
#include "net/client/upload.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/reply_text.hpp"
#include "records/value/value_readers.hpp"
#include "tasks/task_frame.hpp"
#include "util/shell_text.hpp"
#include "util/text.hpp"

namespace quorvane::tasks {

namespace {

using O = client::Outcome;
using ServerCall = job::Call<ServerTask>;

//! The text a function answers, else its failure: a Value of another type is a BadReply.
std::expected<std::string, client::Failure> text_in(O o) {
    // The failure is asked for first, because o-> below needs an outcome that holds a reply. o is
    // this function's own, so the text can be moved out of it.
    if (auto failure = failure_in(o)) return std::unexpected(std::move(*failure));
    if (auto* text = o->value.as_string()) return std::move(*text);
    return std::unexpected(client::Failure{client::Failure::Kind::BadReply, "not a text"});
}

//! A reply that must be a text, whose text is not used.
std::optional<client::Failure> text_reply(O o) {
    auto text = text_in(std::move(o));
    if (text) return std::nullopt;
    return std::move(text.error());
}

//! A reply that is the id of the server made or joined: the id, or the failure.
template <class Done>
Done with_new_server(O o) {
    auto id = text_in(std::move(o));
    if (!id) return Done{std::move(id.error()), {}};
    return Done{std::nullopt, std::move(*id)};
}

// The wrapper chosen decides which area's message carries the result; m must be a type that area's
// message can hold, or the line does not compile.
StateMsg servers(auto m) { return ServersMsg{std::move(m)}; }
StateMsg roles(auto m) { return RolesMsg{std::move(m)}; }
StateMsg links(auto m) { return LinksMsg{std::move(m)}; }

StateMsg resolved(const ServerCall& c, O o) {
    msg::CustomSlugResolved r;
    // The code asked for is set before any exit, so a failed answer also tells which code it
    // belongs to.
    r.code = c.value;
    if (auto failure = failure_in(o)) {
        r.error = std::move(*failure);
        return links(std::move(r));
    }
    auto summary = api::decode_server_summary(*o);
    if (!summary)
        r.error = client::Failure{client::Failure::Kind::BadReply, std::move(summary.error())};
    else
        r.server = std::move(*summary);
    return links(std::move(r));
}

// The id of the server joined; a code the backend does not know is a 404 refusal.
StateMsg link_joined(const ServerCall&, O o) {
    // Same backend function and same steps as JoinByInviteCode, but the result goes to the links
    // area as ConfirmJoinServerDone.
    auto id = text_in(std::move(o));
    if (!id) return links(msg::ConfirmJoinServerDone{std::move(id.error()), {}});
    return links(msg::ConfirmJoinServerDone{std::nullopt, std::move(*id)});
}

StateMsg stats(const ServerCall& c, O o) {
    std::optional<api::ServerStats> s;
    if (o) s = api::decode_server_stats(*o);
    return servers(msg::ServerStatsLoaded{std::move(s), c.target_id});
}

// The backend answers a set custom URL with nothing or with the URL: either is success.
StateMsg custom_slug(const ServerCall& c, O o) {
    msg::CustomSlugDone done{std::nullopt, c.target_id, {}};
    // Null is tested before text_in, which would turn it into a BadReply. After sending my-place,
    // a null reply gives the slug my-place, while a text reply gives the backend's own text,
    // whatever was sent.
    if (o && o->kind == api::BackendReply::Kind::Value && o->value.is_null()) {
        done.slug = c.value;
    } else if (auto text = text_in(std::move(o))) {
        done.slug = std::move(*text);
    } else {
        // text is still in scope in this branch and holds the error, from the call itself or from
        // a reply of another type.
        done.error = std::move(text.error());
    }
    return servers(std::move(done));
}

StateMsg categories(const ServerCall& c, O o) {
    msg::CategoriesLoaded loaded{{}, c.target_id};
    // A failed call leaves the list empty, which reads the same as a server without categories.
    if (o)
        for (const auto& item : api::value_array_items(std::move(*o))) loaded.categories.push_back(api::decode_category(item));
    return servers(std::move(loaded));
}

// A Float64 as it is, an Int64 as a number; anything else (a numeric text included) is 0.
std::uint32_t mask_of(const api::BackendObject& item, std::string_view key) {
    const auto* v = api::value_field(item, key);
    if (!v) return 0;
    if (const auto* d = std::get_if<double>(&v->v)) return api::clamp_u32(*d);
    // Going through double loses nothing in a 32-bit mask, as double holds whole numbers exactly
    // up to 2^53.
    if (const auto* i = std::get_if<std::int64_t>(&v->v)) return api::clamp_u32(static_cast<double>(*i));
    return 0;
}

StateMsg overwrites(const ServerCall& c, O o) {
    msg::OverwritesLoaded loaded{std::nullopt, c.target_id, {}};
    // Unlike the category list, a failure is carried here, and returning now keeps *o below from
    // being read without a reply.
    if (!o) {
        loaded.error = std::move(o.error());
        return roles(std::move(loaded));
    }
    for (const auto& item : api::value_array_items(std::move(*o))) {
        // Read as text rather than compared with a temporary value: g++ 12 at -O2 took that
        // temporary's destruction for a free of a stack object (-Wfree-nonheap-object).
        const auto* field = api::value_field(item, "targetType");
        const std::string* type = field ? field->as_string() : nullptr;
        // Only entries for roles are kept; one whose targetType is missing, not a text or another
        // word is skipped without an error.
        if (!type || *type != "role") continue;
        loaded.overwrites.push_back({api::value_text(item, "targetId"), mask_of(item, "allow"), mask_of(item, "deny")});
    }
    return roles(std::move(loaded));
}

// A new role answers its id: any other Value is a reply that could not be read.
StateMsg role_created(const ServerCall&, O o) {
    auto failure = failure_in(o);
    // The && keeps o-> from being read on a failed call. The id is only checked for, not passed
    // on.
    if (!failure && !o->value.as_string()) failure = client::Failure{client::Failure::Kind::BadReply, "not a role id"};
    return roles(msg::RoleCreated{std::move(failure)});
}

// The flag that was sent, or the failure.
StateMsg channel_muted(const ServerCall& c, O o) {
    // Starts as a success with the flag that was sent; a failure replaces only result, so the
    // other field still tells which setting was asked for.
    msg::ChannelMuteSet done{c.flag, c.flag};
    if (auto failure = failure_in(o)) done.result = std::unexpected(std::move(*failure));
    return servers(std::move(done));
}

// Another server's channels, for the current name of one its news tells of; none on a failure.
StateMsg channel_names(const ServerCall& c, O o) {
    msg::ChannelsLoaded loaded{{}, c.target_id};
    if (o)
        for (const auto& item : api::value_array_items(std::move(*o))) loaded.channels.push_back(api::decode_channel(item));
    return ResultMsg{std::move(loaded)};
}

// The position is the lookup key: the row at index n must belong to the enumerator with value n.
// servers:joinByInviteCode and roles:updateRole each stand in two rows, because the same backend
// function is reported differently for each task. Readers get the outcome by value and may move
// from it.
constexpr auto server_rows = std::to_array<CallRow<ServerTask>>({
    {ServerTask::CreateServer, "servers:createServer",
     [](const ServerCall&, O o) { return servers(with_new_server<msg::ServerCreated>(std::move(o))); }},
    {ServerTask::JoinByInviteCode, "servers:joinByInviteCode",
     [](const ServerCall&, O o) { return servers(with_new_server<msg::JoinServerDone>(std::move(o))); }},
    {ServerTask::ConfirmJoin, "servers:joinByInviteCode", link_joined},
    {ServerTask::ResolveCustomSlug, "servers:resolveCustomSlug", resolved},
    {ServerTask::ServerStats, "servers:serverStats", stats},
    {ServerTask::RenameServer, "servers:renameServer",
     [](const ServerCall& c, O o) { return servers(msg::ServerRenamed{failure_in(o), c.target_id, c.value}); }},
    {ServerTask::SetServerDescription, "servers:setServerDescription",
     [](const ServerCall& c, O o) { return servers(msg::ServerDescriptionSet{failure_in(o), c.target_id, c.value}); }},
    {ServerTask::DeleteServer, "servers:deleteServer",
     [](const ServerCall& c, O o) { return servers(msg::ServerDeleted{failure_in(o), c.target_id}); }},
    {ServerTask::RegenerateInviteCode, "servers:regenerateInviteCode",
     [](const ServerCall&, O o) { return servers(msg::InviteCodeRegenerated{text_reply(std::move(o))}); }},
    {ServerTask::SetInvitesPaused, "servers:setInvitesPaused",
     [](const ServerCall& c, O o) { return servers(msg::InvitesPausedSet{failure_in(o), c.target_id, c.flag}); }},
    {ServerTask::SetWelcomeChannel, "servers:setWelcomeChannel",
     [](const ServerCall& c, O o) { return servers(msg::WelcomeChannelSet{failure_in(o), c.target_id, c.value}); }},
    {ServerTask::TransferOwnership, "servers:transferOwnership",
     [](const ServerCall& c, O o) { return servers(msg::OwnershipTransferred{failure_in(o), c.target_id}); }},
    {ServerTask::SetCustomSlug, "servers:setCustomSlug", custom_slug},
    {ServerTask::ClearCustomSlug, "servers:clearCustomSlug",
     [](const ServerCall& c, O o) { return servers(msg::CustomSlugDone{failure_in(o), c.target_id, {}, true}); }},
    {ServerTask::MuteMember, "servers:muteMember",
     [](const ServerCall& c, O o) {
         // The number sent goes back with the result; the unmute row uses the same message with 0.
         return servers(msg::MemberMuteDone{failure_in(o), c.number});
     }},
    {ServerTask::UnmuteMember, "servers:unmuteMember",
     [](const ServerCall&, O o) { return servers(msg::MemberMuteDone{failure_in(o), 0}); }},
    {ServerTask::KickMember, "servers:kickMember",
     [](const ServerCall&, O o) { return servers(msg::KickMemberDone{failure_in(o)}); }},
    {ServerTask::RemoveServerIcon, "servers:removeServerIcon",
     [](const ServerCall& c, O o) { return servers(msg::ServerIconRemoved{failure_in(o), c.target_id}); }},
    {ServerTask::CreateChannel, "servers:createChannel",
     [](const ServerCall&, O o) { return servers(msg::ChannelCreated{text_reply(std::move(o))}); }},
    {ServerTask::RenameChannel, "servers:renameChannel",
     [](const ServerCall&, O o) { return servers(msg::ChannelRenamed{failure_in(o)}); }},
    {ServerTask::DeleteChannel, "servers:deleteChannel",
     [](const ServerCall&, O o) { return servers(msg::ChannelDeleted{failure_in(o)}); }},
    {ServerTask::ListCategories, "channels:listCategories", categories},
    {ServerTask::MoveChannel, "channels:moveChannel",
     [](const ServerCall&, O o) { return servers(msg::ChannelMoved{failure_in(o)}); }},
    {ServerTask::ListOverwrites, "channels:listOverwrites", overwrites},
    {ServerTask::SetOverwrite, "channels:setOverwrite",
     [](const ServerCall&, O o) { return roles(msg::OverwriteSet{failure_in(o)}); }},
    {ServerTask::CreateRole, "roles:createRole", role_created},
    {ServerTask::UpdateRole, "roles:updateRole",
     [](const ServerCall&, O o) { return roles(msg::RoleUpdated{failure_in(o)}); }},
    {ServerTask::UpdateRolePermissions, "roles:updateRole",
     [](const ServerCall& c, O o) { return roles(msg::RoleUpdated{failure_in(o), c.target_id}); }},
    {ServerTask::DeleteRole, "roles:deleteRole",
     [](const ServerCall&, O o) { return roles(msg::RoleUpdated{failure_in(o), std::nullopt, true}); }},
    {ServerTask::ToggleRole, "roles:toggleRole",
     [](const ServerCall& c, O o) { return roles(msg::MemberRoleToggled{failure_in(o), c.target_id, c.value}); }},
    {ServerTask::SetChannelMute, "channels:setMute", channel_muted},
    {ServerTask::ChannelNames, "servers:listChannels", channel_names},
});

// There is no bounds check, so each task value needs its row. A new enumerator gets a row at its
// place, and a new last one must also be named in the assertion below.
const CallRow<ServerTask>& row_of(ServerTask task) { return server_rows[static_cast<std::size_t>(task)]; }
static_assert(rows_in_order(server_rows, ServerTask::ChannelNames));

}  // namespace

std::string_view server_task_function(ServerTask task) { return row_of(task).function; }

StateMsg server_call_result(const job::Call<ServerTask>& call, client::Outcome outcome) {
    return row_of(call.task).read(call, std::move(outcome));
}

runtime::Task<StateMsg> run_server_call(job::Call<ServerTask> call) {
    // The row is chosen before call is moved from, and refers to the static table, so it outlives
    // this function.
    const auto& row = row_of(call.task);
    return run_call(std::move(call), row);
}

runtime::Task<StateMsg> task_servers_set_server_icon(job::SetServerIcon job) {
    msg::ServerIconSet result{std::nullopt, job.server_id, {}};
    std::string file_name = util::file_extension_for_mime(job.mime, "icon");
    // The client is not moved from here, because the URL and the second call still need it.
    auto upload = client::upload_file(std::move(job.bytes), std::move(file_name), job.client);
    auto key = co_await std::move(upload);
    // Without a storage key there is nothing to set, so the second call is not made and the
    // upload's failure is the result.
    if (!key) {
        result.error = std::move(key.error());
        co_return ServersMsg{std::move(result)};
    }
    std::string url = client::file_url(*job.client, *key);
    Args args = session_args(job.token);
    args.emplace("serverId", api::BackendValue(job.server_id));
    args.emplace("iconStorageId", api::BackendValue(*key));
    auto call = mutation(job.client, "servers:setServerIcon", std::move(args));
    const client::Outcome outcome = co_await std::move(call);
    result.error = failure_in(outcome);
    if (!result.error) result.icon_url = std::move(url);
    co_return ServersMsg{std::move(result)};
}

}  // namespace quorvane::tasks

namespace quorvane::tasks {

namespace {

//! GET /presence/<id> as the member column keeps it: the last-seen time (`last_seen_at`, else
//! `lastSeenAt`) and the status the backend gives with it.
MemberSeen seen_of(const api::RestValue& reply) {
    // lastSeenAt is tried only when last_seen_at is not found. A value found that is not a number
    // gives 0, without a try at the other key.
    const api::RestValue* at = api::rest_member(reply, "last_seen_at");
    if (!at) at = api::rest_member(reply, "lastSeenAt");
    const std::int64_t last_seen = at && at->is_number() ? api::saturating_i64(at->get<double>()) : 0;
    return {last_seen, member_said(api::json_first_str(reply, {"status", "presence_status", "presenceStatus"}))};
}

// The first String of `keys` in the object, none when it holds none.
std::optional<std::string> text_of(const api::RestValue& object, std::initializer_list<const char*> keys) {
    // A key whose value is not a string is passed over: display_name 7 with displayName Kit gives
    // Kit. An empty string counts as found.
    for (const char* key : keys)
        if (const api::RestValue* v = api::rest_member(object, key); v && v->is_string()) return v->get<std::string>();
    return std::nullopt;
}

//! The user as the answer tells of them: its "user" object, else the answer itself, read as a
//! presence notice is (a name, a picture's key and a published key only where it gives them).
msg::LookedUser looked_user(std::string id, const api::RestValue& reply, const client::ApiClient& client) {
    // Status and last-seen time come from the answer itself, even when it has a user object; the
    // fields below come from that object.
    msg::LookedUser user{std::move(id), api::json_first_str(reply, {"status", "presence_status", "presenceStatus"}),
                         api::saturating_i64(api::json_first_time_ms(reply, {"last_seen_at", "lastSeenAt"}))};
    const api::RestValue* about = api::rest_member(reply, "user");
    if (!about || !about->is_object()) about = &reply;
    if (auto name = text_of(*about, {"display_name", "displayName"}))
        user.display_name = std::string(text::first_scalars(*name, api::name_limit));
    // An empty key sets an empty URL instead of one built from nothing; a missing key leaves
    // avatar_url untouched.
    if (auto key = text_of(*about, {"avatar_storage_key", "avatarStorageKey"}))
        user.avatar_url = key->empty() ? std::string() : client::file_url(client, *key);
    if (auto line = text_of(*about, {"status_message", "statusMessage"}))
        user.status_message = std::string(text::first_scalars(*line, api::name_limit));
    user.public_key = text_of(*about, {"public_key", "publicKey"});
    return user;
}

}  // namespace

runtime::Task<StateMsg> task_look_up_presence(job::LookUpPresence job) {
    // Kept for after the fetch: the job's list and client are moved into it, but the replies are
    // matched to the ids by position and the picture URLs need the client.
    const std::vector<std::string> ids = job.user_ids;
    const client::ApiHandle client = job.client;
    auto looking = client::fetch_presences(std::move(job.client), std::move(job.user_ids));
    const auto replies = co_await std::move(looking);
    msg::MemberPresenceLooked done{std::move(job.server_id), {}};
    done.seen.reserve(ids.size());
    // Each id ends up in seen or in unanswered. With ids a, b, c and two replies, an object and an
    // empty one, a is seen and gets a user, while b and c are unanswered.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // No answer is no word: what was known of them stands.
        if (i >= replies.size() || !replies[i]) {
            done.unanswered.push_back(ids[i]);
            continue;
        }
        done.seen.emplace_back(ids[i], seen_of(*replies[i]));
        if (replies[i]->is_object()) done.users.push_back(looked_user(ids[i], *replies[i], *client));
    }
    co_return ResultMsg{std::move(done)};
}

}  // namespace quorvane::tasks
