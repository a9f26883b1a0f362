// auth, email, prefs, presence and typing: sign-in and the own account, e-mail verification,
// login sessions and privacy switches, the presence heartbeat and the typing notice.
#include "net/dispatch/auth/dispatch_auth.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "net/dispatch/dispatch_call.hpp"
#include "net/dispatch/dispatchers.hpp"
#include "records/value/json_readers.hpp"
#include "records/user_records.hpp"

namespace quorvane::dispatch_auth {

namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using api::RestValue;
using client::FailureMapping;
using client::Method;
using client::Outcome;
using runtime::Task;

// The ways this module reads its arguments. They are this module's own: other modules read
// numbers from texts or give other defaults.

//! A String member; the empty text for a missing key or another kind.
std::string text_arg(const BackendObject& args, std::string_view key) {
    return api::json_get_str(args, key).value_or(std::string{});
}

//! A String member (also when empty); none for a missing key or another kind.
std::optional<std::string> optional_text_arg(const BackendObject& args, std::string_view key) {
    return api::json_get_str(args, key);
}

//! A Boolean member; none for a missing key or another kind.
std::optional<bool> flag_arg(const BackendObject& args, std::string_view key) {
    const auto it = args.find(key);
    if (it == args.end() || !it->second.as_bool()) return std::nullopt;
    return *it->second.as_bool();
}

using Call = client::FunctionCall;
using client::json_body;

Outcome null_reply() { return BackendReply::ok(nullptr); }

const RestValue& member_or_null(const RestValue& reply, std::string_view key) {
    static const RestValue null;
    const auto* v = api::rest_member(reply, key);
    return v ? *v : null;
}

// --- auth and email

//! The reply of sign-in and sign-up: the own user with the session token added.
Outcome auth_session(const Call& c, const RestValue& reply) {
    return BackendReply::ok(
        api::read_rest_user(c.client->base_url, member_or_null(reply, "user"), api::value_get_string(reply, "token")));
}

Task<Outcome> sign_in(const Call& c) {
    auto reply = co_await c.send(Method::Post, "/auth/login",
                                 json_body("username", text_arg(c.args, "username"),
                                            "password", text_arg(c.args, "password")));
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return auth_session(c, *reply);
}

Task<Outcome> sign_up(const Call& c) {
    auto reply = co_await c.send(Method::Post, "/auth/register",
                                 json_body("username", text_arg(c.args, "username"),
                                            "displayName", text_arg(c.args, "displayName"),
                                            "email", text_arg(c.args, "email"),
                                            "password", text_arg(c.args, "password")));
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return auth_session(c, *reply);
}

Task<Outcome> me(const Call& c) {
    auto reply = co_await c.send(Method::Get, "/auth/me");
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return BackendReply::ok(api::read_rest_user(c.client->base_url, member_or_null(*reply, "user"), std::nullopt));
}

//! A request whose reply only tells that it worked.
Task<Outcome> post_for_null(const Call& c, std::string path, std::optional<RestValue> body) {
    auto reply = co_await c.send(Method::Post, std::move(path), std::move(body));
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return null_reply();
}

Task<Outcome> sign_out(const Call& c) { return post_for_null(c, "/auth/logout", std::nullopt); }

Task<Outcome> change_password(const Call& c) {
    return post_for_null(c, "/auth/change-password",
                         json_body("currentPassword", text_arg(c.args, "currentPassword"),
                                    "newPassword", text_arg(c.args, "newPassword")));
}

Task<Outcome> request_password_reset(const Call& c) {
    return post_for_null(c, "/auth/request-password-reset", json_body("email", text_arg(c.args, "email")));
}

Task<Outcome> reset_password_with_code(const Call& c) {
    return post_for_null(c, "/auth/confirm-password-reset",
                         json_body("email", text_arg(c.args, "email"),
                                    "code", text_arg(c.args, "code"),
                                    "newPassword", text_arg(c.args, "newPassword")));
}

Task<Outcome> request_email_verification(const Call& c) {
    return post_for_null(c, "/auth/resend-verification", std::nullopt);
}

Task<Outcome> verify_email_code(const Call& c) {
    return post_for_null(c, "/auth/verify-email", json_body("code", text_arg(c.args, "code")));
}

// --- prefs

Task<Outcome> touch_session(const Call&) { co_return null_reply(); }

//! One login of the account on some device. Times are passed on in the backend's unit.
BackendValue login_session(const RestValue& entry) {
    auto device = api::value_get_string(entry, "device_name");
    if (device.empty()) device = api::value_get_string(entry, "user_agent");
    return BackendObject{
        {"sessionId", api::value_get_string(entry, "id")},
        {"createdAt", api::json_first_number(entry, {"created_at"})},
        {"lastActiveAt", api::json_first_number(entry, {"last_seen_at"})},
        {"deviceName", std::move(device)},
        {"platform", api::value_get_string(entry, "platform")},
        {"current", api::json_first_bool(entry, {"current"}, false)},
    };
}

Task<Outcome> list_sessions(const Call& c) {
    auto reply = co_await c.send(Method::Get, "/auth/sessions");
    if (!reply) co_return c.failed(std::move(reply.error()));
    BackendArray sessions;
    for (const auto& entry : api::rest_list_items(*reply)) sessions.push_back(login_session(entry));
    co_return BackendReply::ok(std::move(sessions));
}

Task<Outcome> revoke_session(const Call& c) {
    const auto id = text_arg(c.args, "sessionId");
    if (id.empty()) co_return BackendReply::error_message("Session id required");
    auto reply = co_await c.send(Method::Delete, "/auth/sessions/" + client::path_segment(id));
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return null_reply();
}

//! Sessions other than the one making the request; a missing or non-Boolean `current` counts.
std::size_t count_non_current_sessions(std::span<const RestValue> entries) {
    std::size_t n = 0;
    for (const auto& entry : entries) {
        const auto* current = api::rest_member(entry, "current");
        if (!(current && current->is_boolean() && current->get<bool>())) ++n;
    }
    return n;
}

Task<Outcome> sign_out_other_sessions(const Call& c) {
    // The count is only for the user's information: a failed listing does not stop the sign-out.
    std::size_t killed = 0;
    auto listing = co_await c.send(Method::Get, "/auth/sessions");
    if (listing) killed = count_non_current_sessions(api::rest_list_items(*listing));
    auto reply = co_await c.send(Method::Delete, "/auth/sessions?others=true");
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return BackendReply::ok(BackendObject{{"killed", static_cast<double>(killed)}});
}

// Privacy switches: argument key, then the field of the user record.
constexpr std::array<std::pair<std::string_view, const char*>, 3> privacy_flags{{
    {"hideOnlineStatus", "hide_online_status"},
    {"friendsOnlyDms", "friends_only_dms"},
    {"discoverable", "discoverable"},
}};

Task<Outcome> set_privacy_flags(const Call& c) {
    auto body = RestValue::object();
    for (const auto& [arg, field] : privacy_flags)
        if (auto flag = flag_arg(c.args, arg)) body[field] = *flag;
    if (auto privacy = optional_text_arg(c.args, "friendRequestPrivacy")) body["friend_request_privacy"] = *privacy;
    if (body.empty()) co_return null_reply();
    auto reply = co_await c.send(Method::Patch, "/users/me", std::move(body));
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return null_reply();
}

Task<Outcome> set_store_chat_history(const Call& c) {
    const bool store = flag_arg(c.args, "store").value_or(true);
    auto reply = co_await c.send(Method::Patch, "/users/me", json_body("store_chat_history", store));
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return null_reply();
}

Task<Outcome> get_conversation_store(const Call&) {
    co_return BackendReply::ok(
        BackendObject{{"store", true}, {"globalStore", true}, {"conversationAllowsStorage", true}});
}

// The backend keeps no per-chat history switch: answering success here would tell the user a
// chat's history is off while the backend goes on storing it.
Task<Outcome> set_conversation_store(const Call&) {
    co_return BackendReply::error_message("Per-chat history settings are not available");
}

// --- presence and typing

Task<Outcome> heartbeat(const Call& c) {
    auto body = RestValue::object();
    if (auto status = optional_text_arg(c.args, "status")) body["status"] = *status;
    if (auto activity = optional_text_arg(c.args, "activity"))
        body["activity"] = activity->empty() ? RestValue(nullptr) : RestValue(*activity);
    auto reply = co_await c.send(Method::Post, "/presence/heartbeat", std::move(body));
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return null_reply();
}

// Only the start of typing is sent; the backend lets the notice run out by itself.
Task<Outcome> set_typing(const Call& c) {
    if (!flag_arg(c.args, "typing").value_or(false)) co_return null_reply();
    const auto path = "/conversations/" + client::path_segment(text_arg(c.args, "conversationId")) + "/typing";
    auto reply = co_await c.send(Method::Post, path);
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return null_reply();
}

Task<Outcome> who_is_typing(const Call&) { co_return BackendReply::ok(BackendArray{}); }

// --- the function table: every function served, and how a failed request ends it

using Row = client::FunctionRow;

constexpr auto C = FailureMapping::Cleaned;
constexpr auto P = FailureMapping::Passed;
constexpr auto L = FailureMapping::NoRequest;

constexpr std::array<Row, 20> table{{
    {"auth", "signIn", C, &sign_in},
    {"auth", "signUp", C, &sign_up},
    {"auth", "signOut", P, &sign_out},
    {"auth", "me", P, &me},
    {"auth", "changePassword", C, &change_password},
    {"auth", "requestPasswordReset", C, &request_password_reset},
    {"auth", "resetPasswordWithCode", C, &reset_password_with_code},
    {"email", "requestEmailVerification", C, &request_email_verification},
    {"email", "verifyEmailCode", C, &verify_email_code},
    {"prefs", "touchSession", L, &touch_session},
    {"prefs", "listSessions", C, &list_sessions},
    {"prefs", "revokeSession", C, &revoke_session},
    // The session listing before the DELETE only counts; its failure is dropped.
    {"prefs", "signOutOtherSessions", C, &sign_out_other_sessions},
    {"prefs", "setPrivacyFlags", P, &set_privacy_flags},
    {"prefs", "setStoreChatHistory", P, &set_store_chat_history},
    {"prefs", "getConversationStore", L, &get_conversation_store},
    {"prefs", "setConversationStore", L, &set_conversation_store},
    {"presence", "heartbeat", P, &heartbeat},
    {"typing", "setTyping", P, &set_typing},
    {"typing", "whoIsTyping", L, &who_is_typing},
}};

}  // namespace

std::vector<client::FunctionFailure> failure_table() { return client::failure_rows(table); }

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args) {
    return client::dispatch_by_table(table, std::move(client), std::move(module), std::move(function),
                                     std::move(args));
}

}  // namespace quorvane::dispatch_auth
