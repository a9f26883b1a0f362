// Group key bootstrap, join and the bootstrap race between two devices, through the router and
// the profile dispatcher against the loopback backend's groupKeys routes.
#include <gtest/gtest.h>

#include "crypto/base64.hpp"
#include "crypto/group_key.hpp"
#include "crypto/group_key_distribution.hpp"
#include "crypto/history.hpp"
#include "crypto/primitives.hpp"
#include "net/backend_harness.hpp"
#include "routes_social.hpp"

namespace quorvane::crypto {
namespace {

using api::BackendArray;
using api::BackendObject;

// Sets just the id, the kind and the members. Key packages live apart from it, in the world's
// key_packages, so a group added this way starts without any.
fixtures::World::Conversation group(std::string id, std::vector<std::string> members) {
    fixtures::World::Conversation c;
    c.id = std::move(id);
    c.kind = "group";
    c.members = std::move(members);
    return c;
}

// One signed-in installation of a user. The identity is generated for each object, so two Devices
// with the same user_id hold different keys; the stale package test relies on that. The api handle
// stays empty until it is assigned.
struct Device {
    std::string user_id;
    X25519KeyPair identity = x25519_generate();
    client::ApiHandle api{};
};

// Both the routes and the tests work on the one SocialState held here, so what a device publishes
// over HTTP can be inspected or altered directly. The state and both devices are initialised
// before the constructor body runs, which is why that body can already seed their public keys.
class GroupKeyDistribution : public testing::BackendHarness {
protected:
    GroupKeyDistribution() {
        fixtures::add_social_routes(backend, state);
        seed([&](fixtures::SocialState& s) {
            for (auto* d : {&one, &two}) s.add_user(d->user_id, d->user_id, "tok-" + d->user_id, {{"public_key", base64_encode(d->identity.public_key)}});
            // A member with no public key at all: nothing can be sealed for it, and the bootstrap
            // has to succeed without it.
            s.add_user("keyless", "keyless", "tok-keyless");
            s.world->conversations.push_back(group("g1", {"u1", "u2", "keyless"}));
        });
        for (auto* d : {&one, &two}) {
            d->api = make_client(backend.base_url());
            client::set_session_token(*d->api, "tok-" + d->user_id);
        }
    }
    // The callback ignores the backend's own data and changes the shared state, but still runs
    // inside with_data, as every change or inspection a test makes here does.
    void seed(const std::function<void(fixtures::SocialState&)>& f) {
        backend.with_data([&](fixtures::BackendData&) { f(*state); });
    }
    // The token has to match the one seeded for the user in the constructor. The trust store is
    // empty unless a test passes one, and the conversation is g1 unless the test overwrites
    // conversation_id afterwards.
    GroupKeyRequest request(const Device& d, VerifiedPeerStore trust = {}) {
        return {d.api, "tok-" + d.user_id, "g1", d.identity.secret, std::move(trust)};
    }
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& r : backend.requests()) out.push_back(r.method + " " + r.target);
        return out;
    }
    // Counts the epochs that hold a package for the user, so 1 after a single bootstrap and 0 for
    // a member that was left out.
    std::size_t stored_packages(const std::string& user) {
        std::size_t n = 0;
        seed([&](fixtures::SocialState& s) {
            for (const auto& [epoch, by_user] : s.world->key_packages["g1"]) n += by_user.count(user);
        });
        return n;
    }

    std::shared_ptr<fixtures::SocialState> state = std::make_shared<fixtures::SocialState>();
    Device one{"u1"};
    Device two{"u2"};
};

TEST_F(GroupKeyDistribution, BootstrapThenTheSecondDeviceJoinsWithTheSameKey) {
    auto first = run(ensure_group_key(request(one)));
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_EQ(first->epoch, 1u);
    EXPECT_EQ(stored_packages("u1"), 1u);
    EXPECT_EQ(stored_packages("u2"), 1u);
    EXPECT_EQ(stored_packages("keyless"), 0u);

    // Forgets the first device's traffic, so that the exact list below covers the second device
    // alone.
    backend.clear_requests();
    auto second = run(ensure_group_key(request(two)));
    ASSERT_TRUE(second) << second.error().text;
    EXPECT_EQ(*second, *first);
    // Own package, then one sharing pass (member keys, then the share with its own epoch look-up).
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /conversations/g1/key-packages", "GET /conversations/g1",
                                                "GET /conversations/g1", "PUT /conversations/g1/key-packages",
                                                "PUT /conversations/g1/key-packages"}));
    // The key works across the two devices.
    auto wire = encrypt_group_message(first->key, first->epoch, "g1", "{\"text\":\"hello\"}");
    // Encrypting with one device's key and decrypting with the other's shows that the two agree in
    // use, beyond comparing equal.
    EXPECT_EQ(decrypt_group_message(second->key, "g1", *wire), "{\"text\":\"hello\"}");
}

// The second device looked before the first one published: it bootstraps too, the backend
// refuses its packages, and it takes the winner's key.
TEST_F(GroupKeyDistribution, TheDeviceThatLosesTheBootstrapRaceTakesTheWinnersKey) {
    auto first = run(ensure_group_key(request(one)));
    ASSERT_TRUE(first) << first.error().text;
    backend.clear_requests();
    // Number of package look-ups still answered with an empty list. The first request sees 1 and
    // gets nothing; the next sees 0 and gets the package the winner sealed for u2 at epoch 1. The
    // handler captures this by reference, so it must outlive the run below.
    int stale_views = 1;
    backend.route("GET", "/conversations/{}/key-packages", [&](const fixtures::Request&, fixtures::BackendData&) {
        if (stale_views-- > 0) return fixtures::Reply::json({{"packages", fixtures::Json::array()}});
        const auto& own = state->world->key_packages["g1"][1]["u2"];
        return fixtures::Reply::json(
            {{"packages", {{{"epoch", 1}, {"sealed_key", own.sealed_key}, {"eph_public_key", own.eph_public_key}}}}});
    });
    // Epoch 0 hides the winner's key here too, so the device goes on to bootstrap. It is listed as
    // the only member, with its real public key, so it has someone to seal for.
    backend.answer("GET", "/conversations/g1",
                   fixtures::Reply::json({{"conversation", {{"id", "g1"}, {"kind", "group"}, {"key_epoch", 0},
                                          {"members", {{{"user", {{"id", "u2"}, {"public_key", base64_encode(two.identity.public_key)}}}}}}}}}));
    auto second = run(ensure_group_key(request(two)));
    ASSERT_TRUE(second) << second.error().text;
    EXPECT_EQ(*second, *first);
    const auto log = sent();
    // The refused publish; the sharing pass stops at the conversation this test shows without a key.
    EXPECT_EQ(std::count(log.begin(), log.end(), "PUT /conversations/g1/key-packages"), 1);
}

TEST_F(GroupKeyDistribution, NoPublicKeysAndStalePackages) {
    seed([](fixtures::SocialState& s) {
        // With u1's key erased as well, neither remaining member can receive a package.
        s.world->conversation("g1")->members = {"keyless", "u1"};
        s.world->users["u1"].erase("public_key");
    });
    using Kind = GroupKeyFailure::Kind;
    EXPECT_EQ(run(ensure_group_key(request(one))).error(),
              GroupKeyFailure("No members have a public key yet — everyone must open the app once to publish keys",
                              Kind::AwaitsAMember));

    // Restoring the key lets the same device bootstrap, so the failure above left nothing behind
    // that blocks a later attempt.
    seed([&](fixtures::SocialState& s) {
        s.world->users["u1"]["public_key"] = base64_encode(one.identity.public_key);
        s.world->conversation("g1")->members = {"u1", "u2"};
    });
    ASSERT_TRUE(run(ensure_group_key(request(one))));
    // The second device lost its identity: its package no longer opens.
    Device reinstalled{"u2"};
    // Same account and client as the second device, but a new secret: the backend still hands out
    // the package sealed to the old public key.
    reinstalled.api = two.api;
    EXPECT_EQ(run(ensure_group_key(request(reinstalled))).error(),
              GroupKeyFailure("This device's key for this chat is out of date. Ask another member to open this chat "
                              "once — it'll refresh automatically the next time you open it too.",
                              Kind::AwaitsAMember));
}

TEST_F(GroupKeyDistribution, AVerifiedMemberWithAChangedKeyGetsNoPackage) {
    // The store pins the hash of this key for u2, while the backend publishes a different one,
    // which is what a changed key looks like to the first device.
    const auto old_key = x25519_generate();
    VerifiedPeerStore trust{"u1", {{"u2", {short_hash_hex(old_key.public_key), 1}}}};
    auto first = run(ensure_group_key(request(one, trust)));
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_EQ(stored_packages("u2"), 0u);
    EXPECT_EQ(run(ensure_group_key(request(two))).error(),
              GroupKeyFailure("Group key exists but this device has no package yet — ask a member to re-open the chat",
                              GroupKeyFailure::Kind::AwaitsAMember));

    // Alone with that member: refused outright.
    seed([](fixtures::SocialState& s) {
        s.world->conversations.push_back(group("g2", {"u1", "u2"}));
        // Without its own public key, u1 cannot be sealed for either, which leaves the mistrusted
        // u2 as the sole candidate.
        s.world->users["u1"].erase("public_key");
    });
    auto req = request(one, trust);
    req.conversation_id = "g2";
    EXPECT_EQ(run(ensure_group_key(req)).error(), "Security key changed");
}

TEST_F(GroupKeyDistribution, SignInPublishesThePublicKey) {
    const auto fresh = x25519_generate();
    // Takes its arguments by value so that they live in the coroutine frame: the key is passed as
    // a temporary, and a reference to it could dangle once the task suspends. The bool gives the
    // test a result to check.
    auto publish = [](client::ApiHandle api, std::string key) -> runtime::Task<bool> {
        auto pending = publish_public_key(api, "tok-u1", key);
        co_await std::move(pending);
        co_return true;
    };
    EXPECT_TRUE(run(publish(one.api, base64_encode(fresh.public_key))));
    std::string stored;
    seed([&](fixtures::SocialState& s) { stored = s.world->users["u1"].value("public_key", ""); });
    EXPECT_EQ(stored, base64_encode(fresh.public_key));
}

TEST(GroupKeyPackages, OnlyWellFormedMembersAreSealedFor) {
    const auto member = x25519_generate();
    const std::string good = base64_encode(member.public_key);
    // A 32-byte key encodes to 44 characters ending in one "=", so cutting it to 43 drops the
    // padding and the strict decoder refuses it. A numeric id, a missing id and a non-object are
    // skipped as well, leaving the two "ok" rows.
    const BackendArray members = {
        BackendObject{{"userId", "short"}, {"publicKey", good.substr(0, 43)}},
        BackendObject{{"userId", 7}, {"publicKey", good}},
        BackendObject{{"publicKey", good}},
        api::BackendValue("not an object"),
        BackendObject{{"userId", "ok"}, {"publicKey", good}},
        BackendObject{{"userId", "ok"}, {"publicKey", good}},
    };
    const Key32 key = random_array<32>();
    auto built = build_key_packages(members, key, {});
    ASSERT_EQ(built.packages.size(), 2u);  // nothing deduplicated
    const auto& p = *built.packages[0].as_object();
    EXPECT_EQ(*p.at("userId").as_string(), "ok");
    EXPECT_EQ(open_group_key_package(member.secret, *p.at("ephPublicKey").as_string(), *p.at("sealedKey").as_string()), key);
    // Each package gets its own ephemeral key, even when the member and the group key are the
    // same.
    EXPECT_NE(*built.packages[1].as_object()->at("ephPublicKey").as_string(), *p.at("ephPublicKey").as_string());
}

TEST(GroupKeyPackages, ReplyEpochs) {
    struct Case {
        api::BackendValue value;
        std::uint32_t expected;
    };
    // Doubles lose their fraction and are clamped to the 32-bit range: 2.9 gives 2, -5.0 gives 0
    // and 1e12 gives 4294967295. Integers keep their low 32 bits instead, so 4294967297, which is
    // 2^32 + 1, gives 1. A string or null yields the fallback, 9 here.
    const Case cases[] = {
        {2.9, 2}, {-5.0, 0}, {std::int64_t{4294967297}, 1}, {std::int64_t{3}, 3}, {1e12, 4294967295u}, {"7", 9}, {nullptr, 9},
    };
    for (const auto& c : cases) EXPECT_EQ(reply_epoch(BackendObject{{"epoch", c.value}}, 9), c.expected);
    // A reply with no epoch at all also takes the fallback.
    EXPECT_EQ(reply_epoch(BackendObject{}, 1), 1u);
}

}  // namespace
}  // namespace quorvane::crypto
