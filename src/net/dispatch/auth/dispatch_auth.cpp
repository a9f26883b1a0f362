// auth, email, prefs, presence and typing: sign-in and the own account, e-mail verification,
// login sessions and privacy switches, the presence heartbeat and the typing notice.
#include "net/dispatch/auth/dispatch_auth.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "records/value/json_readers.hpp"
#include "records/user_records.hpp"

namespace quorvane::dispatch_auth {

namespace {

using namespace dispatch;

const RestValue& member_or_null(const RestValue& reply, std::string_view key) {
    static const RestValue null;
    const auto* v = api::rest_member(reply, key);
    return v ? *v : null;
}

// --- auth and email

//! The reply of sign-in and sign-up: the own user with the session token added.
Outcome auth_session(Call& c, const RestValue& reply) {
    return BackendReply::ok(
        api::read_rest_user(c.base_url(), member_or_null(reply, "user"), api::value_get_string(reply, "token")));
}

Task<Outcome> sign_in(Call& c) {
    auto reply = co_await c.send(Method::Post, "/auth/login",
                               json_body("username", c.args().text("username"),
                                            "password", c.args().text("password")));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return auth_session(c, *reply);
}

Task<Outcome> sign_up(Call& c) {
    auto reply = co_await c.send(Method::Post, "/auth/register",
                               json_body("username", c.args().text("username"),
                                            "displayName", c.args().text("displayName"),
                                            "email", c.args().text("email"),
                                            "password", c.args().text("password")));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return auth_session(c, *reply);
}

Task<Outcome> me(Call& c) {
    auto reply = co_await c.send(Method::Get, "/auth/me");
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return BackendReply::ok(api::read_rest_user(c.base_url(), member_or_null(*reply, "user"), std::nullopt));
}

Task<Outcome> sign_out(Call& c) { return request_for(c, Method::Post, "/auth/logout"); }

Task<Outcome> change_password(Call& c) {
    return request_for(c, Method::Post, "/auth/change-password",
                       json_body("currentPassword", c.args().text("currentPassword"),
                                    "newPassword", c.args().text("newPassword")));
}

Task<Outcome> request_password_reset(Call& c) {
    return request_for(c, Method::Post, "/auth/request-password-reset", json_body("email", c.args().text("email")));
}

Task<Outcome> reset_password_with_code(Call& c) {
    return request_for(c, Method::Post, "/auth/confirm-password-reset",
                       json_body("email", c.args().text("email"),
                                    "code", c.args().text("code"),
                                    "newPassword", c.args().text("newPassword")));
}

Task<Outcome> request_email_verification(Call& c) {
    return request_for(c, Method::Post, "/auth/resend-verification");
}

Task<Outcome> verify_email_code(Call& c) {
    return request_for(c, Method::Post, "/auth/verify-email", json_body("code", c.args().text("code")));
}

// --- prefs

Task<Outcome> touch_session(Call&) { co_return ok(); }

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

Task<Outcome> list_sessions(Call& c) {
    auto reply = co_await c.send(Method::Get, "/auth/sessions");
    if (!reply) co_return c.fail(std::move(reply.error()));
    BackendArray sessions;
    for (const auto& entry : api::rest_list_items(*reply))
        if (entry.is_object()) sessions.push_back(login_session(entry));
    co_return BackendReply::ok(std::move(sessions));
}

Task<Outcome> revoke_session(Call& c) {
    return request_for(c, Method::Delete, "/auth/sessions/" + c.args().segment("sessionId"));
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

Task<Outcome> sign_out_other_sessions(Call& c) {
    // The count is only for the user's information: a failed listing does not stop the sign-out.
    std::size_t killed = 0;
    auto listing = co_await c.send(Method::Get, "/auth/sessions");
    if (listing)
        killed = count_non_current_sessions(api::rest_list_items(*listing));
    else if (auto ended = c.settle(std::move(listing.error()), Role::Lookup))
        co_return std::move(*ended);
    auto reply = co_await c.send(Method::Delete, "/auth/sessions?others=true");
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return BackendReply::ok(BackendObject{{"killed", static_cast<double>(killed)}});
}

// Privacy switches: argument key, then the field of the user record.
constexpr std::array<std::pair<std::string_view, const char*>, 3> privacy_flags{{
    {"hideOnlineStatus", "hide_online_status"},
    {"friendsOnlyDms", "friends_only_dms"},
    {"discoverable", "discoverable"},
}};

Task<Outcome> set_privacy_flags(Call& c) {
    auto body = RestValue::object();
    for (const auto& [arg, field] : privacy_flags)
        if (auto flag = c.args().flag(arg)) body[field] = *flag;
    if (auto privacy = c.args().maybe_text("friendRequestPrivacy")) body["friend_request_privacy"] = *privacy;
    if (body.empty()) co_return ok();
    auto reply = co_await c.send(Method::Patch, "/users/me", std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok();
}

Task<Outcome> set_store_chat_history(Call& c) {
    const bool store = c.args().flag("store").value_or(true);
    return request_for(c, Method::Patch, "/users/me", json_body("store_chat_history", store));
}

Task<Outcome> get_conversation_store(Call&) {
    co_return BackendReply::ok(
        BackendObject{{"store", true}, {"globalStore", true}, {"conversationAllowsStorage", true}});
}

// The backend keeps no per-chat history switch: answering success here would tell the user a
// chat's history is off while the backend goes on storing it.
Task<Outcome> set_conversation_store(Call&) {
    co_return BackendReply::error_message("Per-chat history settings are not available");
}

// --- presence and typing

Task<Outcome> heartbeat(Call& c) {
    auto body = RestValue::object();
    if (auto status = c.args().maybe_text("status")) body["status"] = *status;
    if (auto activity = c.args().maybe_text("activity"))
        body["activity"] = activity->empty() ? RestValue(nullptr) : RestValue(*activity);
    auto reply = co_await c.send(Method::Post, "/presence/heartbeat", std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok();
}

// Only the start of typing is sent; the backend lets the notice run out by itself.
Task<Outcome> set_typing(Call& c) {
    if (!c.args().flag("typing").value_or(false)) co_return ok();
    auto outcome =
        co_await request_for(c, Method::Post, "/conversations/" + c.args().segment("conversationId") + "/typing");
    co_return outcome;
}

Task<Outcome> who_is_typing(Call&) { co_return BackendReply::ok(BackendArray{}); }

// --- the function table: every function served, and how a failed request ends it

using namespace dispatch::letters;

constexpr auto table = std::to_array<Row>({
    {"auth", "signIn", C, X, {}, &sign_in},
    {"auth", "signUp", C, X, {}, &sign_up},
    {"auth", "signOut", P, X, {}, &sign_out},
    {"auth", "me", P, X, {}, &me},
    {"auth", "changePassword", C, X, {}, &change_password},
    {"auth", "requestPasswordReset", C, X, {}, &request_password_reset},
    {"auth", "resetPasswordWithCode", C, X, {}, &reset_password_with_code},
    {"email", "requestEmailVerification", C, X, {}, &request_email_verification},
    {"email", "verifyEmailCode", C, X, {}, &verify_email_code},
    {"prefs", "touchSession", X, X, {}, &touch_session},
    {"prefs", "listSessions", C, X, {}, &list_sessions},
    {"prefs", "revokeSession", C, X, {{"sessionId"}, "Session id required"}, &revoke_session},
    // The session listing before the DELETE only counts; its failure is dropped.
    {"prefs", "signOutOtherSessions", C, A, {}, &sign_out_other_sessions},
    {"prefs", "setPrivacyFlags", P, X, {}, &set_privacy_flags},
    {"prefs", "setStoreChatHistory", P, X, {}, &set_store_chat_history},
    {"prefs", "getConversationStore", X, X, {}, &get_conversation_store},
    {"prefs", "setConversationStore", X, X, {}, &set_conversation_store},
    {"presence", "heartbeat", P, X, {}, &heartbeat},
    {"typing", "setTyping", P, X, {}, &set_typing},
    {"typing", "whoIsTyping", X, X, {}, &who_is_typing},
});
static_assert(well_formed(table));

}  // namespace

std::span<const dispatch::Row> rows() { return table; }

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args) {
    return dispatch::run(table, std::move(client), std::move(module), std::move(function), std::move(args));
}

}  // namespace quorvane::dispatch_auth
