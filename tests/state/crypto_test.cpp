// The encryption area of the reducer: group keys from the group-key task go into the account's
// store (and, by a job, its file); failures are logged while no group conversation is open.
#include "state/update/reduce.hpp"

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/key_publication.hpp"
#include "net/client/client.hpp"
#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/protected_file.hpp"
#include "platform/data_dir.hpp"
#include "store_jobs.hpp"
#include "util/log.hpp"
#include "util/private_home.hpp"
#include "fixtures/loop/toasts.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace q = quorvane;
namespace msg = quorvane::msg;

namespace {

q::AppState signed_in(const std::string& user_id) {
    q::AppState s;
    s.local.data_dir = q::platform::app_data_folder();
    q::api::AuthSession session;
    session.user_id = user_id;
    session.token = "tok";
    s.connection.session = session;
    return s;
}

// One step, and the results of the disk work it asked for, each its own step.
q::Effect step(q::AppState& s, q::StateMsg m) {
    q::Effect e = q::update::reduce(s, std::move(m));
    for (auto& done : q::testing::run_store_jobs(e)) q::update::reduce(s, std::move(done));
    return e;
}

// The vault as the sign-in's job loads it.
void unlock(q::AppState& s) {
    const q::job::UnlockVault load{s.local, s.connection.session->user_id};
    for (auto& done : q::testing::run_store_jobs(q::Effect::task(q::CryptoJob{load}))) step(s, std::move(done));
}

}  // namespace

TEST(GroupKeys, AReadyKeyIsStoredForTheAccountAndSurvivesARestart) {
    PrivateHome home;
    q::AppState s = signed_in("me");
    unlock(s);
    const auto key = q::crypto::random_array<32>();
    step(s, q::CryptoMsg{msg::GroupKeyReady{"g1", key, 3}});
    ASSERT_TRUE(s.crypto.group_keys);
    EXPECT_EQ(s.crypto.group_keys->get("g1"), (q::crypto::HeldGroupKey{3, key}));
    // A later key for the same conversation replaces the pair.
    const auto newer = q::crypto::random_array<32>();
    step(s, q::CryptoMsg{msg::GroupKeyReady{"g1", newer, 4}});
    EXPECT_EQ(q::crypto::load_group_key_store(q::platform::app_data_folder(), "me").get("g1"),
              (q::crypto::HeldGroupKey{4, newer}));
}

// The keys held from before are not lost to the next key: an unreadable file is kept aside and
// the user is told; a key that cannot be saved is said too.
TEST(GroupKeys, AnUnreadableFileIsKeptAsideAndTheUserIsTold) {
    PrivateHome home;
    const auto file = q::platform::app_data_folder() / "group_keys_me.json";
    std::filesystem::create_directories(file.parent_path());
    { std::ofstream(file) << "VKDP1 sealed under a key that is gone"; }
    q::AppState s = signed_in("me");
    unlock(s);
    ASSERT_TRUE(q::testing::shown_toast(s));
    EXPECT_TRUE(q::testing::shown_toast(s)->starts_with("Could not read group_keys_me.json: it was kept as group_keys_me.json.unreadable-"))
        << *q::testing::shown_toast(s);
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        kept += entry.path().filename().string().starts_with("group_keys_me.json.unreadable-");
    EXPECT_EQ(kept, 1);
    step(s, q::CryptoMsg{msg::GroupKeyReady{"g1", q::crypto::random_array<32>(), 1}});
    EXPECT_TRUE(s.crypto.group_keys->get("g1"));

    s.toast.toast.reset();
    std::filesystem::create_directory(file.string() + ".tmp");  // a folder where the writer's file goes
    step(s, q::CryptoMsg{msg::GroupKeyReady{"g2", q::crypto::random_array<32>(), 1}});
    ASSERT_TRUE(q::testing::shown_toast(s));
    EXPECT_TRUE(q::testing::shown_toast(s)->starts_with("Could not save the group key: ")) << *q::testing::shown_toast(s);
    EXPECT_TRUE(s.crypto.group_keys->get("g2"));
}

TEST(GroupKeys, SignedOutNothingIsStored) {
    PrivateHome home;
    q::AppState s;
    q::update::reduce(s, q::CryptoMsg{msg::GroupKeyReady{"g1", {}, 1}});
    EXPECT_FALSE(s.crypto.group_keys);
}

TEST(GroupKeys, AFailureWithNoGroupOpenIsOneLogLine) {
    q::log::Capture capture;
    q::AppState s = signed_in("me");
    EXPECT_TRUE(q::update::reduce(s, q::CryptoMsg{msg::GroupKeyFailed{"Group key publish failed"}}).is_none());
    EXPECT_EQ(capture.text(), "group key bootstrap skipped (kind=): Group key publish failed\n");
}

namespace {

// The record beside the account's key as the reducer's notes leave it on disk: the publication
// the backend took, at the time its call went out (one it refused is none, and a later one never
// moves it), and the other computer's key from where the account's list first showed it, once it
// showed it twice, until this computer's key goes out again.
TEST(OwnKeyRecord, NotesThePublicationTheBackendTookAndSinceWhenTheOtherKeyIsOut) {
    PrivateHome home;
    q::AppState s = signed_in("me");
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    const auto at = [&](std::int64_t ms) { s.now.wall_ms = ms; };
    const auto published = [&](bool taken) { step(s, q::ConnectionMsg{msg::PublicKeyPublished{taken}}); };
    const auto listed = [&](std::string key) {
        q::api::OwnUser user;
        user.user_id = "me";
        user.public_key = std::move(key);
        step(s, q::ResultMsg{msg::OwnAccountLoaded{user}});
    };
    at(5'000);
    unlock(s);
    ASSERT_TRUE(s.crypto.own_public_key);
    const std::string own = *s.crypto.own_public_key;
    const auto record = [&] { return q::crypto::load_key_publication(s.local.data_dir, "me", own); };
    at(6'000);
    published(false);
    EXPECT_FALSE(record().first_published_at);
    published(true);
    EXPECT_EQ(record().first_published_at, 5'000);
    at(9'000);
    unlock(s);
    published(true);
    EXPECT_EQ(record().first_published_at, 5'000);

    const std::string other = q::crypto::base64_encode(q::crypto::random_array<32>());
    at(10'000);
    listed(other);
    EXPECT_TRUE(record().elsewhere.empty());
    at(11'000);
    listed(other);
    EXPECT_EQ(record().elsewhere, (std::vector<q::crypto::ElsewhereSpan>{{10'000, std::nullopt}}));
    at(12'000);
    listed(other);
    EXPECT_EQ(record().elsewhere, (std::vector<q::crypto::ElsewhereSpan>{{10'000, std::nullopt}}));
    at(13'000);
    unlock(s);
    published(true);
    EXPECT_EQ(record().elsewhere, (std::vector<q::crypto::ElsewhereSpan>{{10'000, 13'000}}));
    EXPECT_EQ(record().first_published_at, 5'000);
}

}  // namespace
