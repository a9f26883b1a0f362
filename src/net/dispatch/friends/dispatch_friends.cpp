#include "net/dispatch/friends/dispatch_friends.hpp"

#include <array>
#include <set>

#include "records/friend_records.hpp"
#include "records/value/json_readers.hpp"
#include "records/people_records.hpp"
#include "net/client/presence_lookup.hpp"
#include "records/request_records.hpp"
#include "records/value/value_readers.hpp"
#include "util/shell_text.hpp"
#include "util/text.hpp"

namespace quorvane::dispatch_friends {

namespace {

using namespace dispatch;

// --- Shapes of the replies.

// Kept at namespace scope: a key list handed to a coroutine must outlive it.
const api::Keys friend_list_keys{"friends", "items", "data"};
const api::Keys blocked_keys{"blocks", "items", "data"};
const api::Keys search_keys{"users", "items", "data"};
const api::Keys suggestion_keys{"suggestions", "users", "items", "data"};
const api::Keys incoming_keys{"incoming", "incoming_requests"};
const api::Keys outgoing_keys{"outgoing", "outgoing_requests"};

//! The entry's `user` object, else its `friend` object, else the entry itself.
RestValue& subject_of(RestValue& entry) {
    for (const char* key : {"user", "friend"}) {
        if (!entry.is_object()) break;
        auto it = entry.find(key);
        if (it != entry.end() && it->is_object()) return *it;
    }
    return entry;
}

//! Fills `presence` and `last_seen_at` from the presence reply where the subject has no such member.
void complete_presence(RestValue& entry, const RestValue& presence) {
    RestValue& subject = subject_of(entry);
    if (!subject.is_object()) return;
    auto member_or_null = [&](std::string_view key) {
        const RestValue* v = api::rest_member(presence, key);
        return v ? *v : RestValue(nullptr);
    };
    if (!subject.contains("presence")) subject["presence"] = member_or_null("status");
    if (!subject.contains("last_seen_at")) subject["last_seen_at"] = member_or_null("last_seen_at");
}

//! The request entry's id: the first of its id members holding a String (an empty one means none).
std::string request_id_of(const RestValue& entry) {
    return api::json_first_string(entry, {"id", "request_id", "requestId"});
}

using Reshape = api::BackendValue (*)(std::string_view base_url, const RestValue& entry);

BackendArray reshape_all(std::span<const RestValue> entries, std::string_view base_url, Reshape reshape) {
    BackendArray out;
    out.reserve(entries.size());
    // An entry that is no object is no record: skipped, not made into one with empty fields.
    for (const auto& e : entries)
        if (e.is_object()) out.push_back(reshape(base_url, e));
    return out;
}

//! A GET whose reply becomes the Array of one reshaped object per entry of its list.
//! `keys` must have static storage: the coroutine keeps it.
Task<Outcome> list(Call& call, std::string path, api::Keys keys, Reshape reshape) {
    auto reply = co_await call.send(Method::Get, std::move(path));
    if (!reply) co_return call.fail(std::move(reply.error()));
    co_return BackendReply::ok(reshape_all(api::json_first_array(*reply, keys), call.base_url(), reshape));
}

//! The "status" of each user's presence look-up, by position; "offline" where the look-up tells
//! none: someone whose presence nobody knows is not shown as online.
Task<std::vector<std::string>> looked_up_statuses(client::ApiHandle client, std::vector<std::string> ids) {
    auto pending = client::fetch_presences(std::move(client), std::move(ids));
    auto presences = co_await std::move(pending);
    std::vector<std::string> statuses;
    statuses.reserve(presences.size());
    for (const auto& presence : presences) {
        const RestValue* status = presence ? api::rest_member(*presence, "status") : nullptr;
        const bool known = status && status->is_string() && !status->get_ref<const std::string&>().empty();
        statuses.push_back(known ? status->get<std::string>() : std::string("offline"));
    }
    co_return statuses;
}

//! A GET of people whose records may come without a presence: each reshaped record whose
//! "presence" is empty gets its user's looked-up status (the user named by `id_key`), as the
//! friends list completes its own, so an online person shows as online. Only the first
//! `looked_up` records are looked up (the rows a list shows).
Task<Outcome> people_list(Call& call, std::string path, api::Keys keys, Reshape reshape, const char* id_key,
                          std::size_t looked_up) {
    auto reply = co_await call.send(Method::Get, std::move(path));
    if (!reply) co_return call.fail(std::move(reply.error()));
    BackendArray records = reshape_all(api::json_first_array(*reply, keys), call.base_url(), reshape);
    std::vector<std::string> ids;
    std::vector<BackendObject*> lacking;
    for (auto& record : records) {
        if (lacking.size() == looked_up) break;
        auto* object = record.as_object();
        if (object == nullptr || !api::value_text(*object, "presence").empty()) continue;
        std::string id = api::value_text(*object, id_key);
        if (id.empty()) continue;
        ids.push_back(std::move(id));
        lacking.push_back(object);
    }
    if (!ids.empty()) {
        auto pending = looked_up_statuses(call.client(), std::move(ids));
        const auto statuses = co_await std::move(pending);
        for (std::size_t i = 0; i < lacking.size(); ++i) (*lacking[i])["presence"] = statuses[i];
    }
    co_return BackendReply::ok(std::move(records));
}

// A suggestion list is long; its rows show the first six.
constexpr std::size_t suggestions_looked_up = 6;
constexpr std::size_t all_looked_up = static_cast<std::size_t>(-1);

// --- The functions.

//! The friends list; when an entry lacks presence, the presence of every friend not in `held`
//! (all of them without it) is looked up to complete it.
Task<Outcome> friends_completed(Call& call, const std::set<std::string, std::less<>>* held) {
    auto reply = co_await call.send(Method::Get, "/friends");
    if (!reply) co_return call.fail(std::move(reply.error()));
    std::vector<RestValue> entries = api::json_first_array_clone(*reply, friend_list_keys);
    std::erase_if(entries, [](const RestValue& e) { return !e.is_object(); });
    if (api::any_friend_without_presence(entries)) {
        std::vector<std::string> ids;
        ids.reserve(entries.size());
        // An empty id asks for nothing: a held friend is not looked up.
        for (const auto& e : entries) {
            std::string id = api::friend_user_id(e);
            ids.push_back(held != nullptr && held->contains(id) ? std::string() : std::move(id));
        }
        auto presences = co_await client::fetch_presences(call.client(), std::move(ids));
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (presences[i]) complete_presence(entries[i], *presences[i]);
    }
    co_return BackendReply::ok(reshape_all(entries, call.base_url(), &api::reshape_friend));
}

Task<Outcome> list_friends(Call& call) { return friends_completed(call, nullptr); }

Task<Outcome> list_blocked(Call& call) {
    return list(call, "/blocks", blocked_keys,
                [](std::string_view, const RestValue& e) { return api::reshape_blocked(e); });
}

Task<Outcome> social_stats(Call& call) {
    auto reply = co_await call.send(Method::Get, "/friends/stats");
    if (!reply) co_return call.fail(std::move(reply.error()));
    const RestValue& r = *reply;
    co_return BackendReply::ok(BackendObject{
        {"friendsTotal", api::json_first_number(r, {"friends_total", "friendsTotal"})},
        {"friendsOnline", api::json_first_number(r, {"friends_online", "friendsOnline"})},
        {"incomingPending", api::json_first_number(r, {"incoming_pending", "incomingPending"})},
        {"outgoingPending", api::json_first_number(r, {"outgoing_pending", "outgoingPending"})},
    });
}

Task<Outcome> block_user(Call& call) {
    return request_for(call, Method::Post, "/blocks/" + call.args().segment("userId"));
}

Task<Outcome> unblock_user(Call& call) {
    return request_for(call, Method::Delete, "/blocks/" + call.args().segment("userId"));
}

Task<Outcome> send_friend_request(Call& call) {
    RestValue body = {{"username", call.args().text("toUsername")}};
    if (auto note = call.args().text("note"); !note.empty()) body["note"] = std::move(note);
    return request_for(call, Method::Post, "/friends/requests", std::move(body));
}

Task<Outcome> remove_friend(Call& call) {
    return request_for(call, Method::Delete, "/friends/" + call.args().segment("friendUserId"));
}

Task<Outcome> search_people(Call& call) {
    return people_list(call, "/users/search?q=" + util::percent_encode(call.args().text("query")), search_keys,
                       &api::reshape_suggestion, "userId", all_looked_up);
}

Task<Outcome> suggest_people(Call& call) {
    return people_list(call, "/friends/suggestions", suggestion_keys, &api::reshape_suggestion, "userId",
                       suggestions_looked_up);
}

Task<Outcome> cancel_request(Call& call) {
    return request_for(call, Method::Post,
                  "/friends/requests/" + call.args().segment("requestId") + "/decline");
}

std::string answer_action(const Call& call) {
    return call.args().flag("accept").value_or(false) ? "accept" : "decline";
}

Task<Outcome> respond_request(Call& call) {
    return request_for(call, Method::Post,
                  "/friends/requests/" + call.args().segment("requestId") + "/" +
                      answer_action(call));
}

Task<Outcome> respond_all_incoming(Call& call) {
    const std::string action = answer_action(call);
    auto reply = co_await call.send(Method::Get, "/friends/requests");
    if (!reply) co_return call.fail(std::move(reply.error()), Role::Lookup);
    double count = 0;
    for (const auto& entry : api::json_first_array(*reply, incoming_keys)) {
        const std::string id = request_id_of(entry);
        if (id.empty()) continue;
        auto answered =
            co_await call.send(Method::Post, "/friends/requests/" + client::path_segment(id) + "/" + action);
        if (answered) {
            count += 1;
            continue;
        }
        auto ended = call.settle(std::move(answered.error()));
        if (ended) co_return std::move(*ended);
    }
    co_return BackendReply::ok(BackendObject{{"count", count}});
}

Task<Outcome> toggle_favorite(Call& call) {
    const std::string friend_id = call.args().text("friendUserId");
    auto reply = co_await call.send(Method::Get, "/friends");
    if (!reply) co_return call.fail(std::move(reply.error()), Role::Lookup);
    const RestValue* entry = api::find_friend_entry(api::json_first_array(*reply, friend_list_keys), friend_id);
    const bool favorite = entry ? !api::json_favorite_flag(*entry) : true;
    RestValue body = RestValue::object();
    body["favorite"] = favorite;
    auto patched = co_await call.send(Method::Patch, "/friends/" + client::path_segment(friend_id) + "/meta",
                                      std::move(body));
    if (!patched) co_return call.fail(std::move(patched.error()));
    co_return BackendReply::ok(BackendObject{{"favorite", favorite}});
}

Task<Outcome> set_friend_meta(Call& call) {
    RestValue body = RestValue::object();
    if (auto nickname = call.args().maybe_text("nickname")) body["nickname"] = std::move(*nickname);
    if (auto favorite = call.args().flag("favorite")) body["favorite"] = *favorite;
    if (auto note = call.args().maybe_text("privateNote")) body["privateNote"] = std::move(*note);
    if (body.empty()) co_return BackendReply::ok(nullptr);
    auto outcome =
        co_await request_for(call, Method::Patch, "/friends/" + call.args().segment("friendUserId") + "/meta",
                             std::move(body));
    co_return outcome;
}

Task<Outcome> get_relationship(Call&) {
    co_return BackendReply::ok(BackendObject{
        {"relation", "none"},
        {"requestId", ""},
        {"nickname", ""},
        {"privateNote", ""},
        {"canSupportDm", false},
        {"favorite", false},
        {"mutualServers", BackendArray{}},
    });
}

Task<Outcome> set_presence_status(Call& call) {
    return request_for(call, Method::Patch, "/users/me", RestValue{{"presence_status", call.args().text("status")}});
}

Task<Outcome> list_incoming_requests(Call& call) {
    return people_list(call, "/friends/requests", incoming_keys, &api::reshape_incoming_request, "fromUserId",
                       all_looked_up);
}

Task<Outcome> list_outgoing_requests(Call& call) {
    return list(call, "/friends/requests", outgoing_keys, &api::reshape_outgoing_request);
}

Task<Outcome> count_pending_incoming(Call& call) {
    auto reply = co_await call.send(Method::Get, "/friends/requests");
    if (!reply) co_return call.fail(std::move(reply.error()));
    const double count = static_cast<double>(api::json_first_array(*reply, incoming_keys).size());
    co_return BackendReply::ok(BackendObject{{"count", count}});
}

Task<Outcome> purge_auto_accepted(Call&) {
    co_return BackendReply::error_message("Not available on this backend");
}

using namespace dispatch::letters;
constexpr auto N = OnFailure::NotFoundNull;

constexpr auto table = std::to_array<Row>({
    {"friends", "listFriends", P, A, {}, &list_friends},  // lookup: the presence look-ups
    {"friends", "listBlocked", P, X, {}, &list_blocked},
    {"friends", "socialStats", C, X, {}, &social_stats},
    {"friends", "blockUser", C, X, {}, &block_user},
    {"friends", "unblockUser", N, X, {}, &unblock_user},
    {"friends", "sendRequest", C, X, {}, &send_friend_request},
    {"friends", "removeFriend", N, X, {}, &remove_friend},
    {"friends", "searchPeople", P, X, {}, &search_people},
    {"friends", "suggestPeople", C, X, {}, &suggest_people},
    {"friends", "cancelRequest", C, X, {}, &cancel_request},
    {"friends", "respondRequest", C, X, {}, &respond_request},
    {"friends", "respondAllIncoming", A, P, {}, &respond_all_incoming},  // main: the answers; lookup: the listing
    {"friends", "toggleFavorite", C, P, {}, &toggle_favorite},          // main: the PATCH; lookup: the friend list
    {"friends", "setFriendMeta", C, X, {}, &set_friend_meta},
    {"friends", "getRelationship", X, X, {}, &get_relationship},
    {"friends", "setPresenceStatus", C, X, {}, &set_presence_status},
    {"friends", "listIncomingRequests", P, X, {}, &list_incoming_requests},
    {"friends", "listOutgoingRequests", P, X, {}, &list_outgoing_requests},
    {"friends", "countPendingIncoming", P, X, {}, &count_pending_incoming},
    {"friends", "purgeAutoAcceptedFriendshipsAsAdmin", X, X, {}, &purge_auto_accepted},
});
static_assert(well_formed(table));

}  // namespace

runtime::Task<std::expected<std::vector<api::FriendSuggestion>, RestFailure>> fetch_suggestions(
    client::ApiHandle client) {
    const std::string base_url = client->base_url;
    auto sending = client::send_rest_text(client, Method::Get, "/friends/suggestions");
    auto text = co_await std::move(sending);
    if (!text) co_return std::unexpected(std::move(text.error()));
    std::vector<api::FriendSuggestion> none;
    if (text::trim(*text).empty()) co_return none;
    auto read = api::read_suggestions(*text, base_url);
    if (!read) co_return std::unexpected(RestFailure{0, std::move(read.error()), {}, client::Failure::Kind::BadReply});
    // The records read a missing presence as "offline": the first rows the list shows that say
    // so are looked up, so an online person shows as online.
    std::vector<std::string> ids;
    std::vector<api::FriendSuggestion*> offline;
    for (auto& suggestion : *read) {
        if (offline.size() == suggestions_looked_up) break;
        if (suggestion.presence != "offline" || suggestion.user_id.empty()) continue;
        ids.push_back(suggestion.user_id);
        offline.push_back(&suggestion);
    }
    if (!ids.empty()) {
        auto pending = looked_up_statuses(client, std::move(ids));
        auto statuses = co_await std::move(pending);
        for (std::size_t i = 0; i < offline.size(); ++i) offline[i]->presence = std::move(statuses[i]);
    }
    co_return std::move(*read);
}

std::span<const dispatch::Row> rows() { return table; }

Task<Outcome> dispatch(client::ApiHandle client, std::string module, std::string function, BackendObject args) {
    return dispatch::run(table, std::move(client), std::move(module), std::move(function), std::move(args));
}

runtime::Task<client::Outcome> list_friends_beside(client::ApiHandle client, std::set<std::string, std::less<>> held) {
    const auto row = std::ranges::find_if(table, [](const Row& r) { return r.function == "listFriends"; });
    Call call(*row, std::move(client), {});
    co_return co_await friends_completed(call, &held);
}

}  // namespace quorvane::dispatch_friends
