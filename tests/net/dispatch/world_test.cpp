// Every route group of the loopback backend in one backend, serving one signed-in client: the
// accounts and sessions are one world.
#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "every_route.hpp"

namespace quorvane::testing {
namespace {

using api::BackendObject;
using api::BackendReply;
using api::BackendValue;

class OneWorld : public BackendHarness {
protected:
    OneWorld() {
        fixtures::add_every_route(backend);
    }

    client::Outcome call(std::string name, BackendObject args = {}) {
        return run(client::call_backend(client::BackendCall{std::move(name), std::move(args), api}));
    }
    //! The member `key` of a value answer; Null otherwise.
    BackendValue member(const client::Outcome& o, std::string_view key) {
        if (!o || o->kind != BackendReply::Kind::Value) return {};
        const auto* v = o->value.find(key);
        return v ? *v : BackendValue();
    }
};

TEST_F(OneWorld, OneAccountServesEveryGroup) {
    const auto session = call("auth:signUp", {{"username", "ann"}, {"password", "pw-ann"}});
    // Keep the values: the text pointers point into them.
    const BackendValue token_value = member(session, "token");
    const auto* token = token_value.as_string();
    ASSERT_NE(token, nullptr);
    client::set_session_token(*api, *token);
    const BackendValue id_value = member(session, "userId");
    const auto* id = id_value.as_string();
    ASSERT_NE(id, nullptr);

    // The profile group knows the account the auth group made.
    const auto card = call("profile:getProfile", {{"userId", *id}});
    EXPECT_EQ(member(card, "relation"), BackendValue("self"));
    EXPECT_EQ(member(card, "username"), BackendValue("ann"));

    // The servers group knows the caller: the server made is the caller's own.
    ASSERT_TRUE(call("servers:createServer", {{"name", "Ann's"}}));
    const auto servers = call("servers:listMyServers");
    ASSERT_TRUE(servers && servers->value.as_array() && servers->value.as_array()->size() == 1u);
    EXPECT_EQ(servers->value.as_array()->front().find("isOwner") ? *servers->value.as_array()->front().find("isOwner")
                                                                 : BackendValue(),
              BackendValue(true));

    // One PATCH /users/me: a privacy switch and a profile text land on the same user.
    EXPECT_EQ(call("prefs:setPrivacyFlags", {{"discoverable", false}}), BackendReply::ok(nullptr));
    EXPECT_EQ(call("profile:updateProfile", {{"displayName", "Ann B"}}), BackendReply::ok(nullptr));
    const auto me = call("auth:me");
    EXPECT_EQ(member(me, "displayName"), BackendValue("Ann B"));
    EXPECT_EQ(member(me, "discoverable"), BackendValue(false));

    // A group made through the conversation functions carries group keys for its members.
    const auto other = member(call("auth:signUp", {{"username", "bo"}, {"password", "pw-bo"}}), "userId");
    ASSERT_NE(other.as_string(), nullptr);
    client::set_session_token(*api, *token);
    ASSERT_EQ(call("profile:setPublicKey", {{"publicKey", "PK-ann"}}), BackendReply::ok(nullptr));
    const auto group = call("conversations:createGroup", {{"name", "Team"}, {"memberUserIds", api::BackendArray{other}}});
    ASSERT_TRUE(group && group->value.as_string()) << (group ? api::debug_string(group->value) : group.error().text);
    const auto keys = call("groupKeys:listMemberPublicKeys", {{"conversationId", *group->value.as_string()}});
    const api::BackendArray expected_members{BackendObject{{"userId", *id}, {"publicKey", "PK-ann"}},
                                             BackendObject{{"userId", *other.as_string()}, {"publicKey", ""}}};
    EXPECT_EQ(member(keys, "members"), BackendValue(expected_members));

    // Signing out ends the session for every group.
    ASSERT_EQ(call("auth:signOut"), BackendReply::ok(nullptr));
    EXPECT_EQ(call("friends:listFriends"), refused_with(401, "Unauthorized"));
}

}  // namespace
}  // namespace quorvane::testing
