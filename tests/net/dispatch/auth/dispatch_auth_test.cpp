// The auth, e-mail, preference, presence and typing functions over real HTTP.
#include <gtest/gtest.h>

#include "net/dispatch/dispatch_harness.hpp"
#include "net/dispatch/auth/dispatch_auth.hpp"
#include "net/dispatch/rows_harness.hpp"

namespace quorvane::testing {
namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using api::RestValue;
using fixtures::Reply;
using Json = fixtures::Json;
using dispatch::OnFailure;

// Holds the account functions to three things: the failure mapping in their table, the request
// each one sends, and the value it makes of a reply. Tests go through call, whose outcome is
// compared whole or taken apart. The shape tests script a route with backend.answer, and a later
// answer for the same route takes the place of the earlier one. The round trip scripts nothing and
// leans on what the loopback backend remembers between calls, so its steps can't be reordered
// freely.
class AuthDispatch : public DispatchHarness {};

TEST(AuthFunctionTable, EachFunctionHasItsFailureMapping) {
    // The round trip shows how the first two differ. A refused auth:signIn (Cleaned) ends as
    // error_message("Invalid credentials"), the text alone, while a refused auth:me (Passed) ends
    // as refused_with(401, "Unauthorized"), with the status still there for the caller to act on.
    constexpr auto C = OnFailure::Cleaned;
    constexpr auto P = OnFailure::Passed;
    constexpr auto A = OnFailure::Absorbed;
    constexpr auto X = OnFailure::NoRequest;
    // A row reads: name, mapping of the request, mapping of a lookup made before it, required
    // arguments, error when one of them is missing. Short rows leave the later columns at their
    // defaults. prefs:revokeSession makes no lookup and writes X there to reach the two columns
    // behind it.
    expect_rows_match(dispatch_auth::rows(), {
        {"auth:signIn", C},
        {"auth:signUp", C},
        {"auth:signOut", P},
        {"auth:me", P},
        {"auth:changePassword", C},
        {"auth:requestPasswordReset", C},
        {"auth:resetPasswordWithCode", C},
        {"email:requestEmailVerification", C},
        {"email:verifyEmailCode", C},
        {"prefs:touchSession", X},
        {"prefs:listSessions", C},
        {"prefs:revokeSession", C, X, {"sessionId"}, "Session id required"},
        {"prefs:signOutOtherSessions", C, A},  // lookup: the session listing, which only counts
        {"prefs:setPrivacyFlags", P},
        {"prefs:setStoreChatHistory", P},
        {"prefs:getConversationStore", X},
        {"prefs:setConversationStore", X},
        {"presence:heartbeat", P},
        {"typing:setTyping", P},
        {"typing:whoIsTyping", X},
    });
}

TEST_F(AuthDispatch, FailedRequestsEndAsTheTableSays) {
    // One entry for each row that isn't NoRequest, with the least arguments that still get a
    // request out. setPrivacyFlags needs a flag of the right type and setTyping needs typing to be
    // true; without them nothing is sent and there is no failure to map. Routes are given without
    // their query, and signOutOtherSessions names its DELETE, not the listing it makes first.
    check_failure_table(dispatch_auth::rows(),
                        {
                            {"auth:signIn", {}, "POST", "/auth/login"},
                            {"auth:signUp", {}, "POST", "/auth/register"},
                            {"auth:signOut", {}, "POST", "/auth/logout"},
                            {"auth:me", {}, "GET", "/auth/me"},
                            {"auth:changePassword", {}, "POST", "/auth/change-password"},
                            {"auth:requestPasswordReset", {}, "POST", "/auth/request-password-reset"},
                            {"auth:resetPasswordWithCode", {}, "POST", "/auth/confirm-password-reset"},
                            {"email:requestEmailVerification", {}, "POST", "/auth/resend-verification"},
                            {"email:verifyEmailCode", {}, "POST", "/auth/verify-email"},
                            {"prefs:listSessions", {}, "GET", "/auth/sessions"},
                            {"prefs:revokeSession", {{"sessionId", "s1"}}, "DELETE", "/auth/sessions/{}"},
                            {"prefs:signOutOtherSessions", {}, "DELETE", "/auth/sessions"},
                            {"prefs:setPrivacyFlags", {{"discoverable", false}}, "PATCH", "/users/me"},
                            {"prefs:setStoreChatHistory", {}, "PATCH", "/users/me"},
                            {"presence:heartbeat", {}, "POST", "/presence/heartbeat"},
                            {"typing:setTyping", {{"typing", true}, {"conversationId", "c1"}}, "POST",
                             "/conversations/{}/typing"},
                        });
}

// What each function sends: method, target and body (null: no body).
TEST_F(AuthDispatch, Requests) {
    using Case = RequestCase;
    // An argument of the wrong type counts as missing, and what follows depends on the function.
    // signIn sends username 5 as "", as it does an absent password. setPrivacyFlags leaves out
    // discoverable "no" but keeps friendRequestPrivacy "", which is a string. heartbeat drops a
    // status of true, so its body is {}, and turns an empty activity into null while an empty
    // status stays "". setStoreChatHistory without an argument sends true. The sessionToken given
    // to signIn isn't forwarded.
    const std::vector<Case> cases = {
        {"auth:signIn", {{"username", "ann"}, {"password", "pw"}, {"sessionToken", "x"}}, "POST", "/auth/login",
         {{"username", "ann"}, {"password", "pw"}}},
        {"auth:signIn", {{"username", std::int64_t{5}}}, "POST", "/auth/login", {{"username", ""}, {"password", ""}}},
        {"auth:signUp",
         {{"username", "ann"}, {"displayName", "Ann"}, {"email", "a@x"}, {"password", "pw"}},
         "POST",
         "/auth/register",
         {{"username", "ann"}, {"displayName", "Ann"}, {"email", "a@x"}, {"password", "pw"}}},
        {"auth:signOut", {}, "POST", "/auth/logout", nullptr},
        {"auth:me", {}, "GET", "/auth/me", nullptr},
        {"auth:changePassword", {{"currentPassword", "a"}, {"newPassword", "b"}}, "POST", "/auth/change-password",
         {{"currentPassword", "a"}, {"newPassword", "b"}}},
        {"auth:requestPasswordReset", {{"email", "a@x"}}, "POST", "/auth/request-password-reset", {{"email", "a@x"}}},
        {"auth:resetPasswordWithCode",
         {{"email", "a@x"}, {"code", "1"}},
         "POST",
         "/auth/confirm-password-reset",
         {{"email", "a@x"}, {"code", "1"}, {"newPassword", ""}}},
        {"email:requestEmailVerification", {}, "POST", "/auth/resend-verification", nullptr},
        {"email:verifyEmailCode", {{"code", "654321"}}, "POST", "/auth/verify-email", {{"code", "654321"}}},
        {"prefs:listSessions", {}, "GET", "/auth/sessions", nullptr},
        // Ids from elsewhere go into the path escaped, never as path syntax.
        {"prefs:revokeSession", {{"sessionId", "../me"}}, "DELETE", "/auth/sessions/..%2Fme", nullptr},
        // Only "." and ".." are steps: three dots are an id like any other and go as one segment.
        {"prefs:revokeSession", {{"sessionId", "..."}}, "DELETE", "/auth/sessions/...", nullptr},
        {"prefs:setPrivacyFlags", {{"discoverable", false}}, "PATCH", "/users/me", {{"discoverable", false}}},
        {"prefs:setPrivacyFlags",
         {{"hideOnlineStatus", true}, {"friendsOnlyDms", false}, {"friendRequestPrivacy", ""}, {"discoverable", "no"}},
         "PATCH",
         "/users/me",
         {{"hide_online_status", true}, {"friends_only_dms", false}, {"friend_request_privacy", ""}}},
        {"prefs:setStoreChatHistory", {}, "PATCH", "/users/me", {{"store_chat_history", true}}},
        {"prefs:setStoreChatHistory", {{"store", false}}, "PATCH", "/users/me", {{"store_chat_history", false}}},
        {"presence:heartbeat", {{"status", "online"}, {"activity", ""}}, "POST", "/presence/heartbeat",
         {{"status", "online"}, {"activity", nullptr}}},
        {"presence:heartbeat", {{"status", ""}, {"activity", "Coding"}}, "POST", "/presence/heartbeat",
         {{"status", ""}, {"activity", "Coding"}}},
        {"presence:heartbeat", {{"status", true}}, "POST", "/presence/heartbeat", Json::object()},
        {"typing:setTyping", {{"typing", true}, {"conversationId", "c 1"}}, "POST", "/conversations/c%201/typing",
         nullptr},
        {"typing:setTyping", {{"typing", true}}, "POST", "/conversations//typing", nullptr},
    };
    // typing:setTyping has no required argument in its row, so a missing conversationId still goes
    // out, as an empty path segment: "/conversations//typing".
    check_requests(cases);
}

TEST_F(AuthDispatch, FunctionsThatSendNothing) {
    using Case = LocalCase;
    // Two kinds of refusal are kept apart: a sessionId that is absent or no string gives the error
    // text from the table row, while one that is a path step gives a Local failure. Having nothing
    // to say is a success: privacy flags that all have the wrong type, or typing that is false or
    // absent, end as ok(nullptr) without a request. getConversationStore answers the same three
    // true flags from the client itself.
    const std::vector<Case> cases = {
        {"prefs:revokeSession", {}, BackendReply::error_message("Session id required")},
        {"prefs:revokeSession", {{"sessionId", std::int64_t{4}}}, BackendReply::error_message("Session id required")},
        // "/auth/sessions/%2E%2E" would read as "/auth/" to many servers: an id of dots never leaves.
        {"prefs:revokeSession", {{"sessionId", ".."}}, failed(Kind::Local, "Invalid id")},
        {"prefs:revokeSession", {{"sessionId", "."}}, failed(Kind::Local, "Invalid id")},
        {"prefs:setPrivacyFlags", {{"hideOnlineStatus", "yes"}, {"friendRequestPrivacy", std::int64_t{1}}},
         BackendReply::ok(nullptr)},
        {"typing:setTyping", {{"conversationId", "c1"}}, BackendReply::ok(nullptr)},
        {"typing:setTyping", {{"typing", false}, {"conversationId", "c1"}}, BackendReply::ok(nullptr)},
        {"typing:whoIsTyping", {{"conversationId", "c1"}}, BackendReply::ok(BackendArray{})},
        {"prefs:touchSession", {}, BackendReply::ok(nullptr)},
        {"prefs:getConversationStore", {{"conversationId", "c1"}},
         BackendReply::ok(BackendObject{{"store", true}, {"globalStore", true}, {"conversationAllowsStorage", true}})},
        // The backend has no per-chat switch: saying it worked would be a lie.
        {"prefs:setConversationStore", {{"conversationId", "c1"}, {"store", false}},
         BackendReply::error_message("Per-chat history settings are not available")},
        {"auth:frobnicate", {}, failed(Kind::Local, "unmapped path auth:frobnicate")},
        {"email:signIn", {}, failed(Kind::Local, "unmapped path email:signIn")},
        {"prefs:ListSessions", {}, failed(Kind::Local, "unmapped path prefs:ListSessions")},
    };
    // The last three cases show that a function is found by its whole name, case included: signIn
    // exists under "auth:" but not under "email:", and "ListSessions" isn't "listSessions".
    check_local(cases);
}

TEST_F(AuthDispatch, SignInReplyShapes) {
    // The user comes nested and in snake_case; the function must hand out one flat object in
    // camelCase with the token beside the user's fields.
    backend.answer("POST", "/auth/login",
                   Reply::json({{"token", "t1"},
                                {"user",
                                 {{"id", "u1"},
                                  {"username", "ann"},
                                  {"display_name", "Ann"},
                                  {"avatar_storage_key", "k1"},
                                  {"discoverable", false}}}}));
    auto outcome = call("auth:signIn", {{"username", "ann"}, {"password", "pw"}});
    // An assertion, not an expectation, because the next line dereferences as_object(), which
    // needs an outcome that is there and holds a value.
    ASSERT_TRUE(outcome && outcome->kind == BackendReply::Kind::Value);
    // This refers into outcome, so it is good only until outcome is assigned again below; the
    // second part takes a new reference for that reason.
    const auto& o = *outcome->value.as_object();
    EXPECT_EQ(o.at("token"), BackendValue("t1"));
    EXPECT_EQ(o.at("userId"), BackendValue("u1"));
    EXPECT_EQ(o.at("displayName"), BackendValue("Ann"));
    // The storage key becomes a full address: the backend's base URL, then "/files/", then "k1".
    EXPECT_EQ(o.at("avatarImageUrl"), BackendValue(backend.base_url() + "/files/k1"));
    // False is the opposite of the default checked further down, so this proves the field was read
    // from the reply.
    EXPECT_EQ(o.at("discoverable"), BackendValue(false));

    // No user and no string token: an object of defaults with an empty token, for the decoder to judge.
    backend.answer("POST", "/auth/login", Reply::json({{"token", 7}}));
    // No credentials are needed here, since the scripted reply comes back whatever the body holds.
    outcome = call("auth:signIn");
    ASSERT_TRUE(outcome);
    const auto& d = *outcome->value.as_object();
    // The number 7 isn't turned into the text "7"; a token of another type counts as none.
    EXPECT_EQ(d.at("token"), BackendValue(""));
    EXPECT_EQ(d.at("userId"), BackendValue(""));
    // The defaults don't all point the same way: storing history and being discoverable start as
    // true, hiding the online status as false.
    EXPECT_EQ(d.at("storeChatHistory"), BackendValue(true));
    EXPECT_EQ(d.at("discoverable"), BackendValue(true));
    EXPECT_EQ(d.at("hideOnlineStatus"), BackendValue(false));

    // The reply carries a token on purpose: auth:me must leave it out, so that looking up the own
    // user never gives the caller a token as a sign-in does.
    backend.answer("GET", "/auth/me", Reply::json({{"token", "t"}, {"user", {{"id", "u1"}}}}));
    outcome = call("auth:me");
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->value.as_object()->contains("token"));
    EXPECT_EQ(outcome->value.as_object()->at("userId"), BackendValue("u1"));
}

TEST_F(AuthDispatch, SessionListShapes) {
    // The first entry is well formed, though its times come once as text and once as a number. The
    // second has something off in nearly every member: a numeric id, an object for a time, an
    // empty device name and the text "true" for a flag.
    backend.answer("GET", "/auth/sessions",
                   Reply::json({{"items",
                                 {{{"id", "s1"},
                                   {"created_at", "1700000000"},
                                   {"last_seen_at", 1700000500.5},
                                   {"device_name", "Laptop"},
                                   {"platform", "linux"},
                                   {"current", true}},
                                  {{"id", 2},
                                   {"created_at", {{"t", 1}}},
                                   {"device_name", ""},
                                   {"user_agent", "Agent/1"},
                                   {"current", "true"}}}}}));
    auto outcome = call("prefs:listSessions");
    ASSERT_TRUE(outcome);
    // Times stay in seconds here: "1700000000" becomes 1700000000.0, with no step to milliseconds.
    // In the second entry the bad id turns into "", both times into 0.0, the text "true" into
    // false, and the empty device name gives way to the user agent, "Agent/1". A bad member costs
    // its own value and not the entry.
    const BackendArray expected = {
        BackendObject{{"sessionId", "s1"},
                      {"createdAt", 1700000000.0},
                      {"lastActiveAt", 1700000500.5},
                      {"deviceName", "Laptop"},
                      {"platform", "linux"},
                      {"current", true}},
        BackendObject{{"sessionId", ""},
                      {"createdAt", 0.0},
                      {"lastActiveAt", 0.0},
                      {"deviceName", "Agent/1"},
                      {"platform", ""},
                      {"current", false}},
    };
    EXPECT_EQ(outcome->value, BackendValue(expected));

    // A reply with no list in it reads as no sessions and still as a success, so a caller can't
    // tell the two apart.
    backend.answer("GET", "/auth/sessions", Reply::json({{"sessions", "none"}}));
    EXPECT_EQ(call("prefs:listSessions"), BackendReply::ok(BackendArray{}));
}

TEST_F(AuthDispatch, SignOutOtherSessionsCountsBeforeDeleting) {
    // The listing is a bare array this time, without an "items" member around it. One of its three
    // entries is current; the entry without a flag counts as another session, so the count is 2.
    backend.answer("GET", "/auth/sessions",
                   Reply::json(Json::array({{{"current", true}}, {{"current", false}}, {{"id", "x"}}})));
    // The backend's own number, 99, is there to be ignored: "killed" comes from the listing.
    backend.answer("DELETE", "/auth/sessions", Reply::json({{"revoked", 99}}));
    EXPECT_EQ(call("prefs:signOutOtherSessions"), BackendReply::ok(BackendObject{{"killed", 2.0}}));
    const auto log = backend.requests();
    // The listing has to go first, since after the deletion the other sessions are no longer there
    // to count. Asserting the size also guards the two index reads below.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method + " " + log[0].target, "GET /auth/sessions");
    EXPECT_EQ(log[1].method + " " + log[1].target, "DELETE /auth/sessions?others=true");

    // A failed count does not stop the sign-out.
    backend.clear_answers();
    // This is the lookup column of the table at work: the failed GET is absorbed and the DELETE
    // still decides the outcome.
    backend.answer("GET", "/auth/sessions", Reply::json({{"error", "down"}}, 503));
    backend.answer("DELETE", "/auth/sessions", Reply::json({{"ok", true}}));
    // A "killed" of 0 can therefore also mean that the sessions weren't counted, not that none
    // were ended.
    EXPECT_EQ(call("prefs:signOutOtherSessions"), BackendReply::ok(BackendObject{{"killed", 0.0}}));
}

// The whole account road against the loopback backend's own state.
TEST_F(AuthDispatch, AccountRoundTrip) {
    // sign_up leaves the client signed in as the new user and gives back the user's id. The
    // password it sets is "pw-" and the name, here "pw-ann", which the steps below use.
    const auto me = sign_up("ann");
    EXPECT_EQ(call("auth:signIn", {{"username", "ann"}, {"password", "wrong"}}),
              BackendReply::error_message("Invalid credentials"));
    // This sign-in opens a second session beside the one from sign_up; the count of 2 and the
    // "killed" of 1 further down rest on it.
    auto second = call("auth:signIn", {{"username", "ann"}, {"password", "pw-ann"}});
    ASSERT_TRUE(second && second->kind == BackendReply::Kind::Value);

    EXPECT_EQ(call("prefs:setPrivacyFlags", {{"hideOnlineStatus", true}, {"friendRequestPrivacy", "nobody"}}),
              BackendReply::ok(nullptr));
    // A refused value must leave the stored one alone: auth:me below still reads "nobody". The
    // status 400 survives because this function's failures are passed on.
    EXPECT_EQ(call("prefs:setPrivacyFlags", {{"friendRequestPrivacy", "strangers"}}),
              refused_with(400, "Unknown friend request privacy"));
    EXPECT_EQ(call("prefs:setStoreChatHistory", {{"store", false}}), BackendReply::ok(nullptr));
    auto own = call("auth:me");
    ASSERT_TRUE(own);
    const auto& o = *own->value.as_object();
    EXPECT_EQ(o.at("userId"), BackendValue(me));
    EXPECT_EQ(o.at("hideOnlineStatus"), BackendValue(true));
    EXPECT_EQ(o.at("friendRequestPrivacy"), BackendValue("nobody"));
    EXPECT_EQ(o.at("storeChatHistory"), BackendValue(false));

    // The wrong attempt comes first, while "pw-ann" is still the password, so the refusal can only
    // come from "nope".
    EXPECT_EQ(call("auth:changePassword", {{"currentPassword", "nope"}, {"newPassword", "x"}}),
              BackendReply::error_message("Current password is wrong"));
    EXPECT_EQ(call("auth:changePassword", {{"currentPassword", "pw-ann"}, {"newPassword", "pw2"}}),
              BackendReply::ok(nullptr));
    // The same code is tried before and after a verification is requested; it is the request in
    // between that makes it valid.
    EXPECT_EQ(call("email:verifyEmailCode", {{"code", "654321"}}), BackendReply::error_message("Invalid code"));
    EXPECT_EQ(call("email:requestEmailVerification"), BackendReply::ok(nullptr));
    EXPECT_EQ(call("email:verifyEmailCode", {{"code", "654321"}}), BackendReply::ok(nullptr));
    EXPECT_EQ(call("presence:heartbeat", {{"status", "idle"}}), BackendReply::ok(nullptr));

    auto sessions = call("prefs:listSessions");
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->value.as_array()->size(), 2u);
    // Two sessions less the caller's own gives 1.
    EXPECT_EQ(call("prefs:signOutOtherSessions"), BackendReply::ok(BackendObject{{"killed", 1.0}}));
    sessions = call("prefs:listSessions");
    ASSERT_TRUE(sessions);
    // front() on an empty array is undefined, so the size is asserted before the entry is read.
    ASSERT_EQ(sessions->value.as_array()->size(), 1u);
    const auto& mine = *sessions->value.as_array()->front().as_object();
    EXPECT_EQ(mine.at("current"), BackendValue(true));
    EXPECT_EQ(call("prefs:revokeSession", {{"sessionId", "s-none"}}), BackendReply::error_message("Session not found"));

    EXPECT_EQ(call("auth:signOut"), BackendReply::ok(nullptr));
    // Signed out: the own user is an error for the caller to act on, not a toast.
    EXPECT_EQ(call("auth:me"), refused_with(401, "Unauthorized"));
    // The change to "pw2" holds after signing out: the old password now gets the same answer as a
    // wrong one.
    EXPECT_EQ(call("auth:signIn", {{"username", "ann"}, {"password", "pw-ann"}}),
              BackendReply::error_message("Invalid credentials"));
}

}  // namespace
}  // namespace quorvane::testing
