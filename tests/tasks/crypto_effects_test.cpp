// The group-key effect against the loopback backend: the key as a GroupKeyReady message, a
// failure as GroupKeyFailed with its text.
#include "tasks/crypto_effects.hpp"

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "loopback_backend.hpp"
#include "routes_social.hpp"
#include "runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <boost/asio/use_future.hpp>

namespace q = quorvane;

namespace {

struct GroupBackend {
    GroupBackend() {
        q::fixtures::add_social_routes(backend, state);
        backend.with_data([&](q::fixtures::BackendData&) {
            state->add_user("u1", "u1", "tok-u1", {{"public_key", q::crypto::base64_encode(identity.public_key)}});
            state->add_user("u2", "u2", "tok-u2");
            q::fixtures::World::Conversation group;
            group.id = "g1";
            group.kind = "group";
            group.members = {"u1", "u2"};
            state->world->conversations.push_back(group);
        });
        q::client::set_session_token(*client, "tok-u1");
    }
    q::StateMsg run(std::string conversation_id) {
        q::crypto::GroupKeyRequest request{client, "tok-u1", std::move(conversation_id), identity.secret, {}};
        return q::runtime::asio::co_spawn(rt.executor(), q::tasks::ensure_group_key_effect(std::move(request)),
                                          q::runtime::asio::use_future)
            .get();
    }

    q::fixtures::LoopbackBackend backend;
    std::shared_ptr<q::fixtures::SocialState> state = std::make_shared<q::fixtures::SocialState>();
    q::runtime::Runtime rt{2};
    q::client::ApiHandle client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
    q::crypto::X25519KeyPair identity = q::crypto::x25519_generate();
};

}  // namespace

TEST(EnsureGroupKeyEffect, PostsTheKeyOrTheFailure) {
    GroupBackend b;
    const q::StateMsg ready = b.run("g1");
    const auto* crypto = std::get_if<q::CryptoMsg>(&ready);
    ASSERT_TRUE(crypto);
    const auto* key = std::get_if<q::msg::GroupKeyReady>(crypto);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->conversation_id, "g1");
    EXPECT_EQ(key->epoch, 1u);

    const q::StateMsg failed = b.run("missing");
    const auto* failure = std::get_if<q::msg::GroupKeyFailed>(&std::get<q::CryptoMsg>(failed));
    ASSERT_TRUE(failure);
    // A failed call is carried as the failure itself: its words are made where they are shown.
    ASSERT_TRUE(failure->failure.call);
    EXPECT_EQ(failure->failure.call->kind, q::client::Failure::Kind::Refused);
    EXPECT_EQ(failure->failure.call->status, 404u);
    EXPECT_EQ(failure->failure.call->message, "Conversation not found");
}

// The publication of the account's key says whether the backend took it: the record beside the
// key notes only a publication that was taken.
TEST(PublishPublicKeyCall, SaysWhetherTheBackendTookTheKey) {
    GroupBackend b;
    const std::string key = q::crypto::base64_encode(q::crypto::x25519_generate().public_key);
    const struct {
        const char* name;
        std::string token;
        bool published;
    } cases[] = {{"the account's own token", "tok-u1", true}, {"a token the backend does not know", "tok-nobody", false}};
    for (const auto& c : cases) {
        auto client = std::make_shared<q::client::ApiClient>(b.rt.executor(), b.backend.base_url());
        q::client::set_session_token(*client, c.token);
        auto call = q::job::session_call(q::CryptoTask::PublishPublicKey, client, c.token);
        q::job::with(call, "publicKey", key);
        const q::StateMsg done = q::runtime::asio::co_spawn(b.rt.executor(), q::tasks::run_crypto_call(std::move(call)),
                                                            q::runtime::asio::use_future)
                                     .get();
        const auto* connection = std::get_if<q::ConnectionMsg>(&done);
        ASSERT_TRUE(connection) << c.name;
        const auto* published = std::get_if<q::msg::PublicKeyPublished>(connection);
        ASSERT_TRUE(published) << c.name;
        EXPECT_EQ(published->published, c.published) << c.name;
    }
    std::string held;
    b.backend.with_data([&](q::fixtures::BackendData& d) { held = d.world.users["u1"].value("public_key", ""); });
    EXPECT_EQ(held, key);
}
