// The peer, calls and voice dispatcher: signalling for the peer link, one-to-one calls and the
// voice links between members of a voice channel.
#include "net/dispatch/media/dispatch_media.hpp"

#include <algorithm>
#include <array>

#include "records/call_records.hpp"
#include "records/value/json_readers.hpp"
#include "records/member_records.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::dispatch_media {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using api::RestValue;
using client::Method;

namespace {

// --- The ways this dispatcher reads an argument.

//! A String's text; the empty text for a missing key or another kind.
std::string arg_text(const BackendObject& args, std::string_view key) {
    return api::json_get_str(args, key).value_or(std::string());
}
//! True only for the Boolean true.
bool arg_flag(const BackendObject& args, std::string_view key) {
    const auto it = args.find(key);
    const bool* b = it == args.end() ? nullptr : it->second.as_bool();
    return b && *b;
}
//! An Int64 or Float64 as a double; 0 for anything else (a String is not parsed).
double arg_number(const BackendObject& args, std::string_view key) {
    const auto it = args.find(key);
    if (it == args.end()) return 0;
    if (const auto* i = it->second.as_int64()) return static_cast<double>(*i);
    if (const auto* d = it->second.as_float64()) return *d;
    return 0;
}

std::string segment(const Context& cx, std::string_view key) { return client::path_segment(arg_text(cx.args, key)); }

Result failed(std::string text) { return std::unexpected(Stop::failed(std::move(text))); }

// One request whose reply content is not read: Null on success.
runtime::Task<Result> change(Context cx, Method method, std::string path, std::optional<RestValue> body = {}) {
    auto reply = co_await client::send_request(std::move(cx.client), method, std::move(path), std::move(body));
    if (!reply) co_return failed(std::move(reply.error()));
    co_return BackendValue();
}

//! The id of a created call or link: the reply's `id`, its `<kind>_id`, or the `id` of its `<kind>` member.
std::string created_id(const RestValue& reply, std::string_view kind) {
    std::string id = api::value_get_string(reply, "id");
    if (id.empty()) id = api::value_get_string(reply, std::string(kind) + "_id");
    if (id.empty()) {
        const RestValue* inner = api::rest_member(reply, kind);
        if (inner) id = api::value_get_string(*inner, "id");
    }
    return id;
}

// --- peer

runtime::Task<Result> peer_get_invite(Context cx) {
    const std::string path = "/conversations/" + segment(cx, "conversationId") + "/peer-invites";
    auto reply = co_await client::send_request(cx.client, Method::Get, path);
    if (!reply) co_return failed(std::move(reply.error()));
    const auto invites = api::json_array_at(*reply, "invites");
    if (invites.empty()) co_return BackendValue();
    const RestValue& invite = invites.front();
    std::string host = api::value_get_string(invite, "host_user_id");

    // Without the own user the invite still arrives; it just is not ours.
    auto me = co_await client::send_request(cx.client, Method::Get, "/users/me");
    std::string own_id;
    if (me) {
        const RestValue* user = api::rest_member(*me, "user");
        own_id = api::value_get_string(user ? *user : *me, "id");
    }
    const RestValue* expires = api::rest_member(invite, "expires_at");
    BackendObject out;
    out["isHost"] = !own_id.empty() && own_id == host;
    out["hostUserId"] = std::move(host);
    out["invitePayload"] = api::value_get_string(invite, "invite_payload");
    out["expiresAt"] = expires && expires->is_number() ? expires->get<double>() : 0.0;
    co_return BackendValue(std::move(out));
}

runtime::Task<Result> peer_publish_invite(Context cx) {
    const std::string path = "/conversations/" + segment(cx, "conversationId") + "/peer-invites";
    RestValue body{{"invitePayload", arg_text(cx.args, "invitePayload")},
                   {"expiresAt", api::saturating_i64(arg_number(cx.args, "expiresAt"))}};
    auto task = change(std::move(cx), Method::Post, path, std::move(body));
    auto result = co_await std::move(task);
    co_return result;
}

runtime::Task<Result> nothing(Context) { co_return BackendValue(); }
runtime::Task<Result> empty_list(Context) { co_return BackendValue(BackendArray{}); }

// --- calls

runtime::Task<Result> calls_start(Context cx) {
    RestValue body{{"conversationId", arg_text(cx.args, "conversationId")},
                   {"calleeId", arg_text(cx.args, "calleeId")},
                   {"offerSdp", arg_text(cx.args, "offerSdp")}};
    auto reply = co_await client::send_request(cx.client, Method::Post, "/calls", std::move(body));
    if (!reply) co_return failed(std::move(reply.error()));
    std::string id = created_id(*reply, "call");
    if (id.empty()) co_return std::unexpected(Stop::message("Could not start call"));
    co_return BackendValue(std::move(id));
}

runtime::Task<Result> calls_respond(Context cx) {
    const std::string base = "/calls/" + segment(cx, "callId");
    const bool accept = arg_flag(cx.args, "accept");
    std::optional<RestValue> body;
    if (accept) body = RestValue{{"answerSdp", arg_text(cx.args, "answerSdp")}};
    auto task = change(std::move(cx), Method::Post, base + (accept ? "/answer" : "/decline"), std::move(body));
    auto result = co_await std::move(task);
    co_return result;
}

runtime::Task<Result> calls_end(Context cx) {
    const std::string path = "/calls/" + segment(cx, "callId") + "/end";
    auto task = change(std::move(cx), Method::Post, path);
    auto result = co_await std::move(task);
    co_return result;
}

runtime::Task<Result> calls_add_ice(Context cx) {
    const std::string path = "/calls/" + segment(cx, "callId") + "/ice";
    RestValue body{{"candidate", arg_text(cx.args, "candidate")}};
    auto task = change(std::move(cx), Method::Post, path, std::move(body));
    auto result = co_await std::move(task);
    co_return result;
}

runtime::Task<Result> list_ice(Context cx, std::string path) {
    auto reply = co_await client::send_request(std::move(cx.client), Method::Get, std::move(path));
    if (!reply) co_return failed(std::move(reply.error()));
    co_return BackendValue(api::reshape_ice_candidate_list(*reply));
}

runtime::Task<Result> calls_list_ice(Context cx) {
    std::string path = "/calls/" + segment(cx, "callId") + "/ice";
    auto task = list_ice(std::move(cx), std::move(path));
    auto result = co_await std::move(task);
    co_return result;
}

// --- voice

runtime::Task<Result> voice_join(Context cx) {
    const std::string path = "/conversations/" + segment(cx, "conversationId") + "/voice/join";
    auto task = change(std::move(cx), Method::Post, path);
    auto result = co_await std::move(task);
    co_return result;
}

runtime::Task<Result> voice_leave(Context cx) {
    const std::string id = arg_text(cx.args, "conversationId");
    if (id.empty()) co_return BackendValue();
    auto task = change(std::move(cx), Method::Post, "/conversations/" + client::path_segment(id) + "/voice/leave");
    auto result = co_await std::move(task);
    co_return result;
}

runtime::Task<Result> voice_list_in_channel(Context cx) {
    const std::string path = "/conversations/" + segment(cx, "conversationId") + "/voice";
    auto reply = co_await client::send_request(cx.client, Method::Get, path);
    if (!reply) co_return failed(std::move(reply.error()));
    BackendArray rows;
    for (const RestValue& entry : api::json_array_at(*reply, "participants"))
        rows.push_back(api::reshape_voice_participant(entry));
    co_return BackendValue(std::move(rows));
}

runtime::Task<Result> voice_publish_offer(Context cx) {
    RestValue body{{"conversationId", arg_text(cx.args, "conversationId")},
                   {"answererId", arg_text(cx.args, "peerId")},
                   {"offerSdp", arg_text(cx.args, "offerSdp")}};
    auto reply = co_await client::send_request(cx.client, Method::Post, "/voice-links", std::move(body));
    if (!reply) co_return failed(std::move(reply.error()));
    std::string id = created_id(*reply, "link");
    if (id.empty()) co_return std::unexpected(Stop::message("Could not publish voice offer"));
    co_return BackendValue(std::move(id));
}

runtime::Task<Result> voice_publish_answer(Context cx) {
    const std::string path = "/voice-links/" + segment(cx, "linkId") + "/answer";
    RestValue body{{"answerSdp", arg_text(cx.args, "answerSdp")}};
    auto task = change(std::move(cx), Method::Post, path, std::move(body));
    auto result = co_await std::move(task);
    co_return result;
}

runtime::Task<Result> voice_add_link_ice(Context cx) {
    const std::string path = "/voice-links/" + segment(cx, "linkId") + "/ice";
    RestValue body{{"candidate", arg_text(cx.args, "candidate")}};
    auto task = change(std::move(cx), Method::Post, path, std::move(body));
    auto result = co_await std::move(task);
    co_return result;
}

runtime::Task<Result> voice_list_link_ice(Context cx) {
    std::string path = "/voice-links/" + segment(cx, "linkId") + "/ice";
    auto task = list_ice(std::move(cx), std::move(path));
    auto result = co_await std::move(task);
    co_return result;
}

runtime::Task<Result> voice_end_link(Context cx) {
    const std::string path = "/voice-links/" + segment(cx, "linkId") + "/end";
    auto task = change(std::move(cx), Method::Post, path);
    auto result = co_await std::move(task);
    co_return result;
}

// clearInvite, myCall and listMyLinks send nothing and answer Null, Null and an empty list.
constexpr std::array functions{
    FunctionRow{"peer", "getInvite", OnFailure::PassOn, &peer_get_invite},
    FunctionRow{"peer", "publishInvite", OnFailure::Clean, &peer_publish_invite},
    FunctionRow{"peer", "clearInvite", OnFailure::NoRequest, &nothing},
    FunctionRow{"calls", "startCall", OnFailure::Clean, &calls_start},
    FunctionRow{"calls", "respond", OnFailure::Clean, &calls_respond},
    FunctionRow{"calls", "endCall", OnFailure::Clean, &calls_end},
    FunctionRow{"calls", "addIceCandidate", OnFailure::Clean, &calls_add_ice},
    FunctionRow{"calls", "listPeerIceCandidates", OnFailure::EmptyList, &calls_list_ice},
    FunctionRow{"calls", "myCall", OnFailure::NoRequest, &nothing},
    FunctionRow{"voice", "join", OnFailure::PassOn, &voice_join},
    FunctionRow{"voice", "leave", OnFailure::PassOn, &voice_leave},
    FunctionRow{"voice", "listInChannel", OnFailure::PassOn, &voice_list_in_channel},
    FunctionRow{"voice", "publishOffer", OnFailure::Clean, &voice_publish_offer},
    FunctionRow{"voice", "publishAnswer", OnFailure::Clean, &voice_publish_answer},
    FunctionRow{"voice", "addLinkIce", OnFailure::Clean, &voice_add_link_ice},
    FunctionRow{"voice", "listLinkIce", OnFailure::EmptyList, &voice_list_link_ice},
    FunctionRow{"voice", "endLink", OnFailure::Clean, &voice_end_link},
    FunctionRow{"voice", "listMyLinks", OnFailure::NoRequest, &empty_list},
};

client::Outcome settle(const FunctionRow& row, Stop stop) {
    if (stop.kind == Stop::Kind::Message) return BackendReply::error_message(std::move(stop.text));
    switch (row.on_failure) {
    case OnFailure::Clean: return api::rest_error_outcome(std::move(stop.text));
    case OnFailure::EmptyList: return BackendReply::ok(BackendArray{});
    case OnFailure::PassOn:
    case OnFailure::NoRequest: break;
    }
    return std::unexpected(std::move(stop.text));
}

}  // namespace

std::span<const FunctionRow> function_table() { return functions; }

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        BackendObject args) {
    const auto row = std::ranges::find_if(
        functions, [&](const FunctionRow& r) { return r.module == module && r.function == function; });
    if (row == functions.end()) co_return client::unknown_function(module, function);
    auto task = row->run(Context{std::move(client), std::move(args)});
    auto result = co_await std::move(task);
    if (result) co_return BackendReply::ok(std::move(*result));
    co_return settle(*row, std::move(result.error()));
}

}  // namespace quorvane::dispatch_media
