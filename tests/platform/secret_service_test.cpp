// Runs inside its own session bus with an unlocked keyring (with_keyring.sh).
#include "platform/protect.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gio/gio.h>
#include <libsecret/secret.h>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/ratchet.hpp"
#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/identity_file.hpp"
#include "crypto/stores/store_file.hpp"

namespace platform = quorvane::platform;
namespace crypto = quorvane::crypto;
namespace fs = std::filesystem;

namespace {

platform::Bytes bytes(std::string_view s) { return platform::Bytes(s.begin(), s.end()); }

std::string read_raw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The schema the client stores its key under, to look at the stored item from outside.
const SecretSchema* client_schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.quorvane.ProtectionKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// What the user does at the desktop's unlock prompt: gnome-keyring's own unlock with the
// keyring's password (the prompt itself cannot show without a display).
bool unlock_keyring() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) return false;
    GVariant* opened = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
        g_variant_new("(sv)", "plain", g_variant_new_string("")), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (opened == nullptr) {
        g_error_free(error);
        g_object_unref(bus);
        return false;
    }
    GVariant* output = nullptr;
    const char* session = nullptr;
    g_variant_get(opened, "(v&o)", &output, &session);
    const char* password = "test-keyring-password";
    GVariant* secret = g_variant_new("(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
                                     g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, std::strlen(password), 1),
                                     "text/plain");
    GVariant* unlocked = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
        g_variant_new("(o@(oayays))", "/org/freedesktop/secrets/collection/login", secret), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    if (unlocked != nullptr) g_variant_unref(unlocked);
    g_variant_unref(output);
    g_variant_unref(opened);
    g_object_unref(bus);
    return unlocked != nullptr;
}

class Keyring : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("QUORVANE_KEYRING_TEST") == nullptr) GTEST_SKIP() << "needs with_keyring.sh";
        unlock_keyring();
        platform::secret_service_clear();
        fs::remove_all(data_dir);
    }
    void TearDown() override {
        unlock_keyring();
        platform::secret_service_clear();
        fs::remove_all(data_dir);
    }
    const fs::path data_dir = fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/nonexistent") / "stores";
};

}  // namespace

TEST_F(Keyring, AnswersAndKeepsOneKey) {
    ASSERT_EQ(platform::secret_service_lookup().state, platform::SecretServiceState::Missing);
    const auto created = platform::secret_service_create();
    ASSERT_TRUE(created);
    const auto found = platform::secret_service_lookup();
    EXPECT_EQ(found.state, platform::SecretServiceState::Found);
    EXPECT_EQ(found.key, *created);
    // A second key is never stored over the first.
    EXPECT_FALSE(platform::secret_service_create());
    EXPECT_EQ(platform::secret_service_lookup().key, *created);
}

TEST_F(Keyring, HoldsTheMasterKeyWhenItAnswers) {
    auto sealed = platform::protect(bytes("session-token"));
    ASSERT_TRUE(sealed);
    const auto stored = platform::secret_service_lookup();
    ASSERT_EQ(stored.state, platform::SecretServiceState::Found);
    EXPECT_EQ(platform::open(*stored.key, *sealed), bytes("session-token"));
    EXPECT_EQ(platform::unprotect(*sealed), bytes("session-token"));
    // No key file is written beside the Secret Service's key.
    const auto file = platform::default_key_file();
    ASSERT_TRUE(file);
    EXPECT_FALSE(fs::exists(*file));
}

// A locked keyring holds the key all the same: nothing may stand in for it meanwhile, or
// every file sealed from then on is sealed under a key that goes with the run.
TEST_F(Keyring, ALockedKeyringIsNotAMissingKey) {
    auto sealed = platform::protect(bytes("history"));
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(platform::secret_service_lock());

    EXPECT_EQ(platform::secret_service_lookup().state, platform::SecretServiceState::Locked);
    auto refused = platform::protect(bytes("new secret"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), platform::ProtectFailure::Locked);
    EXPECT_EQ(platform::unprotect(*sealed).error(), platform::ProtectFailure::Locked);
    EXPECT_FALSE(platform::secret_service_create());
    EXPECT_FALSE(fs::exists(*platform::default_key_file()));

    // Once the user unlocks it, the same key opens what was sealed before.
    ASSERT_TRUE(unlock_keyring());
    EXPECT_EQ(platform::unprotect(*sealed), bytes("history"));
    auto after = platform::protect(bytes("new secret"));
    ASSERT_TRUE(after);
    EXPECT_EQ(platform::unprotect(*after), bytes("new secret"));
}

TEST_F(Keyring, AStoredKeyThatCannotBeReadIsNeverReplaced) {
    GError* error = nullptr;
    ASSERT_TRUE(secret_password_store_sync(client_schema(), SECRET_COLLECTION_DEFAULT, "damaged", "not a key",
                                           nullptr, &error, "purpose", "protect-files", nullptr));
    EXPECT_FALSE(platform::protect(bytes("x")));
    gchar* stored = secret_password_lookup_sync(client_schema(), nullptr, &error, "purpose", "protect-files", nullptr);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored, "not a key");
    secret_password_free(stored);
    EXPECT_FALSE(fs::exists(*platform::default_key_file()));
}

// The stores under a locked keyring: what they cannot open now they neither keep aside nor
// write over, and what they held is there again once the keyring is unlocked.
TEST_F(Keyring, StoresLeaveFilesSealedUnderALockedKeyAlone) {
    const crypto::Key32 k1 = crypto::random_array<32>(), k2 = crypto::random_array<32>();
    auto store = crypto::load_group_key_store(data_dir, "me");
    ASSERT_TRUE(store.put("c1", 1, k1));
    const auto me = crypto::x25519_generate(), peer = crypto::x25519_generate();
    const std::string peer_key = crypto::base64_encode(peer.public_key);
    auto session = crypto::open_ratchet_session(data_dir, "me", "peer", me.secret, peer_key);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->encrypt("one", "ad"));
    ASSERT_TRUE(crypto::load_or_create_identity(data_dir, "me"));
    const fs::path keys_file = data_dir / "group_keys_me.json", session_file = data_dir / "ratchet_v3_me_peer.json";
    const fs::path identity_file = crypto::identity_file_path(data_dir, "me");
    const std::string keys_before = read_raw(keys_file), session_before = read_raw(session_file);
    const std::string identity_before = read_raw(identity_file);
    // The stores' files and the record the new key started beside it: nothing is added while locked.
    const auto files = [&] { return std::distance(fs::directory_iterator(data_dir), fs::directory_iterator()); };
    const auto files_before = files();

    ASSERT_TRUE(platform::secret_service_lock());
    auto locked = crypto::load_group_key_store(data_dir, "me");
    EXPECT_TRUE(locked.keys.empty());
    EXPECT_EQ(locked.notice, crypto::keyring_locked);
    EXPECT_FALSE(locked.put("c2", 1, k2));
    crypto::StoreNotices notices;
    EXPECT_FALSE(crypto::open_ratchet_session(data_dir, "me", "peer", me.secret, peer_key, &notices));
    EXPECT_EQ(notices, crypto::StoreNotices{std::string(crypto::keyring_locked)});
    auto identity = crypto::load_or_create_identity(data_dir, "me");
    ASSERT_FALSE(identity);
    EXPECT_EQ(identity.error(), crypto::keyring_locked);
    EXPECT_EQ(read_raw(keys_file), keys_before);
    EXPECT_EQ(read_raw(session_file), session_before);
    EXPECT_EQ(read_raw(identity_file), identity_before);
    EXPECT_EQ(files(), files_before);

    ASSERT_TRUE(unlock_keyring());
    ASSERT_TRUE(locked.put("c2", 1, k2));
    auto back = crypto::load_group_key_store(data_dir, "me");
    EXPECT_EQ(back.get("c1"), (crypto::HeldGroupKey{1, k1}));
    EXPECT_EQ(back.get("c2"), (crypto::HeldGroupKey{1, k2}));
    auto reopened = crypto::open_ratchet_session(data_dir, "me", "peer", me.secret, peer_key);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->send_n, 1u);
}
