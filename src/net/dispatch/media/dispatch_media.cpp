// The peer, calls and voice dispatcher: signalling for the peer link, one-to-one calls and the
// voice links between members of a voice channel.
#include "net/dispatch/media/dispatch_media.hpp"

#include <algorithm>
#include <array>

#include "records/call_records.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"
#include "records/voice_participant.hpp"

namespace quorvane::dispatch_media {

using namespace dispatch;

namespace {

//! The id of a created call or link: the reply's `id`, its `<kind>_id`, or the `id` of its `<kind>` member.
std::string created_id(const RestValue& reply, std::string_view kind) {
    // The forms are tried in this order and an empty string counts as missing, so the first one
    // that holds text wins. With kind "call", {"call_id": "c7"} gives c7 at the second step and
    // {"call": {"id": "c7"}} gives it at the third. When none fits, the result is empty and the
    // callers must turn that into a failure themselves.
    std::string id = api::value_get_string(reply, "id");
    if (id.empty()) id = api::value_get_string(reply, std::string(kind) + "_id");
    if (id.empty()) {
        const RestValue* inner = api::rest_member(reply, kind);
        if (inner) id = api::value_get_string(*inner, "id");
    }
    return id;
}

// --- peer

Task<Outcome> peer_get_invite(Call& c) {
    const std::string path = "/conversations/" + c.args().segment("conversationId") + "/peer-invites";
    auto reply = co_await c.send(Method::Get, path);
    if (!reply) co_return c.fail(std::move(reply.error()));
    const auto invites = api::json_array_at(*reply, "invites");
    // Having no invite is a normal answer: Null goes back and the own user is not looked up.
    // Otherwise only the first entry counts.
    if (invites.empty()) co_return ok();
    const RestValue& invite = invites.front();
    std::string host = api::value_get_string(invite, "host_user_id");

    // Without the own user the invite still arrives; it just is not ours.
    auto me = co_await c.send(Method::Get, "/users/me");
    // Stays empty when the lookup fails without ending the call; isHost then comes out false.
    std::string own_id;
    if (me) {
        const RestValue* user = api::rest_member(*me, "user");
        // The user may be wrapped in `user` or be the reply itself.
        own_id = api::value_get_string(user ? *user : *me, "id");
    } else if (auto ended = c.settle(std::move(me.error()), Role::Lookup)) {
        // An outcome returned by settle ends the call here; without one the invite is still built
        // below.
        co_return std::move(*ended);
    }
    const RestValue* expires = api::rest_member(invite, "expires_at");
    BackendObject out;
    // Compared before host is moved from on the next line, so these two lines must keep their
    // order. The test for an empty own_id is needed because two empty strings are equal: an
    // unknown user would otherwise count as host of an invite that names none.
    out["isHost"] = !own_id.empty() && own_id == host;
    out["hostUserId"] = std::move(host);
    out["invitePayload"] = api::value_get_string(invite, "invite_payload");
    // A missing or non-numeric expiry becomes 0, so the key is present whenever an invite is
    // returned.
    out["expiresAt"] = expires && expires->is_number() ? expires->get<double>() : 0.0;
    co_return ok(std::move(out));
}

// Hands back the task of request_for and is no coroutine itself; adding a co_await here means
// changing the return to co_return. A missing expiresAt is sent as 0, the same value getInvite
// gives for an invite without one.
Task<Outcome> peer_publish_invite(Call& c) {
    const std::string path = "/conversations/" + c.args().segment("conversationId") + "/peer-invites";
    RestValue body{{"invitePayload", c.args().text("invitePayload")},
                   {"expiresAt", api::saturating_i64(c.args().number("expiresAt").value_or(0))}};
    return request_for(c, Method::Post, path, std::move(body));
}

// The co_return makes this a coroutine, so its rows get a task like the others although there is
// nothing to wait for.
Task<Outcome> nothing(Call&) { co_return ok(); }
Task<Outcome> empty_list(Call&) { co_return ok(BackendArray{}); }

// --- calls

Task<Outcome> calls_start(Call& c) {
    RestValue body{{"conversationId", c.args().text("conversationId")},
                   {"calleeId", c.args().text("calleeId")},
                   {"offerSdp", c.args().text("offerSdp")}};
    auto reply = co_await c.send(Method::Post, "/calls", std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    std::string id = created_id(*reply, "call");
    // A successful reply without an id is still a failure, because getCall, respond and endCall
    // all address the call by it.
    if (id.empty()) co_return (message("Could not start call"));
    co_return ok(std::move(id));
}

// The call as its members see it: who calls whom, from which conversation, and how it stands.
Task<Outcome> calls_get(Call& c) {
    const std::string path = "/calls/" + c.args().segment("callId");
    auto reply = co_await c.send(Method::Get, path);
    if (!reply) co_return c.fail(std::move(reply.error()));
    const RestValue* inner = api::rest_member(*reply, "call");
    // Accepts the call wrapped in `call` or bare. This is a reference into reply, so reply must
    // stay alive and unmoved until the last field is read.
    const RestValue& call = inner ? *inner : *reply;
    BackendObject out;
    out["callId"] = api::value_get_string(call, "id");
    out["callerId"] = api::value_get_string(call, "caller_id");
    out["calleeId"] = api::value_get_string(call, "callee_id");
    out["conversationId"] = api::value_get_string(call, "conversation_id");
    out["status"] = api::value_get_string(call, "status");
    co_return ok(std::move(out));
}

Task<Outcome> calls_respond(Call& c) {
    const std::string base = "/calls/" + c.args().segment("callId");
    // A missing accept counts as false and declines the call.
    const bool accept = c.args().flag("accept").value_or(false);
    // Stays empty when declining, so only an answer carries a body. For call c1, accept true posts
    // answerSdp to /calls/c1/answer; false or missing posts to /calls/c1/decline.
    std::optional<RestValue> body;
    if (accept) body = RestValue{{"answerSdp", c.args().text("answerSdp")}};
    return request_for(c, Method::Post, base + (accept ? "/answer" : "/decline"), std::move(body));
}

Task<Outcome> calls_end(Call& c) {
    const std::string path = "/calls/" + c.args().segment("callId") + "/end";
    return request_for(c, Method::Post, path);
}

Task<Outcome> calls_add_ice(Call& c) {
    const std::string path = "/calls/" + c.args().segment("callId") + "/ice";
    RestValue body{{"candidate", c.args().text("candidate")}};
    return request_for(c, Method::Post, path, std::move(body));
}

// Takes path by value so that the coroutine frame owns it: both callers return the task at once,
// and their own strings are gone before it finishes.
Task<Outcome> list_ice(Call& c, std::string path) {
    auto reply = co_await c.send(Method::Get, std::move(path));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok(api::reshape_ice_candidate_list(*reply));
}

Task<Outcome> calls_list_ice(Call& c) {
    std::string path = "/calls/" + c.args().segment("callId") + "/ice";
    return list_ice(c, std::move(path));
}

// --- voice

Task<Outcome> voice_join(Call& c) {
    const std::string path = "/conversations/" + c.args().segment("conversationId") + "/voice/join";
    return request_for(c, Method::Post, path);
}

Task<Outcome> voice_leave(Call& c) {
    // Read as plain text so that an empty id can be caught first: leaving without a channel
    // succeeds and sends nothing. path_segment is then applied by hand when the path is built.
    const std::string id = c.args().text("conversationId");
    if (id.empty()) co_return ok();
    // The early co_return makes this function a coroutine, so the task has to be awaited; a plain
    // return as in voice_join would not compile.
    auto outcome = co_await request_for(c, Method::Post, "/conversations/" + client::path_segment(id) + "/voice/leave");
    co_return outcome;
}

Task<Outcome> voice_list_in_channel(Call& c) {
    const std::string path = "/conversations/" + c.args().segment("conversationId") + "/voice";
    auto reply = co_await c.send(Method::Get, path);
    if (!reply) co_return c.fail(std::move(reply.error()));
    BackendArray rows;
    // Entries that are not objects are dropped, so the answer can be shorter than the reply's
    // list.
    for (const RestValue& entry : api::json_array_at(*reply, "participants"))
        if (entry.is_object()) rows.push_back(api::reshape_voice_participant(entry));
    co_return ok(std::move(rows));
}

Task<Outcome> voice_publish_offer(Call& c) {
    // The caller's peerId goes out under the name answererId.
    RestValue body{{"conversationId", c.args().text("conversationId")},
                   {"answererId", c.args().text("peerId")},
                   {"offerSdp", c.args().text("offerSdp")}};
    auto reply = co_await c.send(Method::Post, "/voice-links", std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    // The kind is "link", not the path's "voice-links", so the id may arrive as id, link_id or
    // link.id.
    std::string id = created_id(*reply, "link");
    if (id.empty()) co_return (message("Could not publish voice offer"));
    co_return ok(std::move(id));
}

Task<Outcome> voice_publish_answer(Call& c) {
    const std::string path = "/voice-links/" + c.args().segment("linkId") + "/answer";
    RestValue body{{"answerSdp", c.args().text("answerSdp")}};
    return request_for(c, Method::Post, path, std::move(body));
}

Task<Outcome> voice_add_link_ice(Call& c) {
    const std::string path = "/voice-links/" + c.args().segment("linkId") + "/ice";
    RestValue body{{"candidate", c.args().text("candidate")}};
    return request_for(c, Method::Post, path, std::move(body));
}

Task<Outcome> voice_list_link_ice(Call& c) {
    std::string path = "/voice-links/" + c.args().segment("linkId") + "/ice";
    return list_ice(c, std::move(path));
}

Task<Outcome> voice_end_link(Call& c) {
    const std::string path = "/voice-links/" + c.args().segment("linkId") + "/end";
    return request_for(c, Method::Post, path);
}

using namespace dispatch::letters;
// Chosen by the two candidate lists, listPeerIceCandidates and listLinkIce. list_ice itself
// reports a failed request through c.fail; the empty list is the choice of the row.
constexpr auto E = OnFailure::AnswerEmptyList;

// clearInvite, myCall and listMyLinks send nothing and answer Null, Null and an empty list.
constexpr auto table = std::to_array<Row>({
    {"peer", "getInvite", P, A, {}, &peer_get_invite},  // lookup: the own user
    {"peer", "publishInvite", C, X, {}, &peer_publish_invite},
    {"peer", "clearInvite", X, X, {}, &nothing},
    {"calls", "startCall", C, X, {}, &calls_start},
    {"calls", "getCall", C, X, {}, &calls_get},
    {"calls", "respond", C, X, {}, &calls_respond},
    {"calls", "endCall", C, X, {}, &calls_end},
    {"calls", "addIceCandidate", C, X, {}, &calls_add_ice},
    {"calls", "listPeerIceCandidates", E, X, {}, &calls_list_ice},
    {"calls", "myCall", X, X, {}, &nothing},
    {"voice", "join", P, X, {}, &voice_join},
    {"voice", "leave", P, X, {}, &voice_leave},
    {"voice", "listInChannel", P, X, {}, &voice_list_in_channel},
    {"voice", "publishOffer", C, X, {}, &voice_publish_offer},
    {"voice", "publishAnswer", C, X, {}, &voice_publish_answer},
    {"voice", "addLinkIce", C, X, {}, &voice_add_link_ice},
    {"voice", "listLinkIce", E, X, {}, &voice_list_link_ice},
    {"voice", "endLink", C, X, {}, &voice_end_link},
    {"voice", "listMyLinks", X, X, {}, &empty_list},
});
// Evaluated while compiling, so a table that breaks the rules of well_formed stops the build.
static_assert(well_formed(table));

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const dispatch::Row> rows() { return table; }

// Inside this function `dispatch::` still means the namespace, since name lookup before `::`
// ignores functions.
Task<Outcome> dispatch(client::ApiHandle client, std::string module, std::string function, BackendObject args) {
    return dispatch::run(table, std::move(client), std::move(module), std::move(function), std::move(args));
}

}  // namespace quorvane::dispatch_media
