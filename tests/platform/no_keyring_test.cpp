// Runs inside a private session bus that holds no keyring (with_bare_bus.sh): the key file
// holds the master key, and nothing says the keyring is locked; or one whose Secret Service
// answers nothing usably: the keyring is unavailable, and no key is made.
#include "platform/protect.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "state/status_lines.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/local_settings.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/store_file.hpp"
#include "loop_harness.hpp"
#include "routes_conv.hpp"
#include "routes_social.hpp"
#include "util/raw_file.hpp"

namespace platform = quorvane::platform;
namespace crypto = quorvane::crypto;
namespace fs = std::filesystem;

namespace {

platform::Bytes bytes(std::string_view s) { return platform::Bytes(s.begin(), s.end()); }

std::string bus_mode() {
    const char* mode = std::getenv("QUORVANE_BUS_MODE");
    return mode != nullptr ? mode : "";
}

class NoKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus_mode() != "no-service" && bus_mode() != "no-keyring") GTEST_SKIP() << "needs with_bare_bus.sh";
    }
    const fs::path data_dir = fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/nonexistent") / "stores";
};

}  // namespace

// The bus is there, the keyring is not: it says so, and the key file takes the key as it does
// without a bus, so the next start opens what this one sealed.
TEST_F(NoKeyring, TheKeyFileHoldsTheKeyAndNothingIsLocked) {
    const auto expected = bus_mode() == "no-service" ? platform::SecretServiceState::NoService
                                                     : platform::SecretServiceState::Missing;
    ASSERT_EQ(platform::secret_service_lookup(false).state, expected);

    auto sealed = platform::protect(bytes("session-token"));
    ASSERT_TRUE(sealed) << static_cast<int>(sealed.error());
    const auto file = platform::default_key_file();
    ASSERT_TRUE(file);
    const auto key = platform::key_file_master_key(*file, false);
    ASSERT_TRUE(key) << "the key is in the key file";
    EXPECT_EQ(platform::open(*key, *sealed), bytes("session-token"));

    // A new start forgets what this one read, and opens the blob from the key file again.
    platform::secret_service_clear();
    EXPECT_EQ(platform::unprotect(*sealed), bytes("session-token"));
    EXPECT_EQ(platform::secret_service_lookup(false).state, expected);
}

// What the user meets: the sign-in is saved for the next start and the group keys are kept,
// with no line about a locked keyring.
TEST_F(NoKeyring, TheStoresSaveAndReadWithoutALockedKeyring) {
    ASSERT_TRUE(crypto::save_session_file(data_dir, "tok-1"));
    EXPECT_TRUE(crypto::is_protected_blob(*crypto::read_file(data_dir / "session.txt")));
    platform::secret_service_clear();
    EXPECT_EQ(crypto::load_session_file(data_dir), "tok-1");

    auto store = crypto::load_group_key_store(data_dir, "me");
    EXPECT_FALSE(store.notice);
    ASSERT_TRUE(store.put("c1", 1, crypto::Key32{}));
    platform::secret_service_clear();
    const auto again = crypto::load_group_key_store(data_dir, "me");
    EXPECT_FALSE(again.notice);
    EXPECT_TRUE(again.get("c1"));
}

namespace {

// Owns the Secret Service's name on a connection of its own and registers no object: every call
// libsecret makes is answered with D-Bus's "unknown method" error.
class UnansweringService : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus_mode() != "unanswering-service") GTEST_SKIP() << "needs with_bare_bus.sh unanswering-service";
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        ASSERT_NE(address, nullptr) << error->message;
        owner_ = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
        ASSERT_NE(owner_, nullptr) << error->message;
        GVariant* reply = g_dbus_connection_call_sync(owner_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", "org.freedesktop.secrets", 4u),
                                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        ASSERT_NE(reply, nullptr) << error->message;
        guint32 answer = 0;
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
        ASSERT_EQ(answer, 1u) << "the name has another owner";  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
    }
    void TearDown() override { go_away(); }
    //! Gives the name up: the bus then has no Secret Service, and the key file holds the key.
    void go_away() {
        if (owner_ == nullptr) return;
        g_dbus_connection_close_sync(owner_, nullptr, nullptr);
        g_object_unref(std::exchange(owner_, nullptr));
    }
    const fs::path data_dir = fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/nonexistent") / "stores";

private:
    GDBusConnection* owner_ = nullptr;
};

}  // namespace

// A service that runs but answers nothing usably: the keyring is unavailable, not locked, so
// nothing asks the user to unlock it; no key is made anywhere (one may be there), and what the
// stores hold is kept.
TEST_F(UnansweringService, TheKeyringIsUnavailableNotLockedAndNoKeyIsMade) {
    ASSERT_EQ(platform::secret_service_lookup(false).state, platform::SecretServiceState::Unavailable);
    const auto sealed = platform::protect(bytes("session-token"));
    ASSERT_FALSE(sealed);
    EXPECT_EQ(sealed.error(), platform::ProtectFailure::Unavailable);
    const auto file = platform::default_key_file();
    ASSERT_TRUE(file);
    EXPECT_FALSE(fs::exists(*file));

    const auto saved = crypto::save_session_file(data_dir, "tok-1");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), crypto::keyring_unavailable);

    // A store sealed before (here under a key of its own, in a file) stays as it is, with the line
    // that says why it cannot be read now.
    const auto groups = data_dir / "group_keys_me.json";
    fs::create_directories(data_dir);
    const platform::MasterKey other{7};
    auto blob = platform::seal(other, bytes("{}"));
    ASSERT_TRUE(blob);
    platform::Bytes stored = {'V', 'K', 'D', 'P', '1'};
    stored.insert(stored.end(), blob->begin(), blob->end());
    ASSERT_TRUE(crypto::write_file_atomic(groups, stored));
    const auto store = crypto::load_group_key_store(data_dir, "me");
    ASSERT_TRUE(store.notice);
    EXPECT_EQ(*store.notice, crypto::keyring_unavailable);
    EXPECT_EQ(crypto::read_file(groups), stored);
}

// A keyring that errs at start: the sign-in view says so, the sealed sign-in is kept as it is
// rather than taken for none, and it opens by itself once the keyring no longer errs (here the
// erring service goes, and the key file that sealed it answers), on the shipped back-off.
TEST_F(UnansweringService, TheSignInViewSaysSoAndTheSavedSignInWaitsForTheKeyring) {
    namespace fx = quorvane::fixtures;
    using quorvane::testing::LoopHarness;
    const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string sealed;
    LoopHarness::Options o;
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        fx::add_social_routes(b);
        b.with_data([](fx::BackendData& d) {
            d.world.add_user("u-alice", "alice", "tok-alice", {{"email", "alice@example.org"}, {"email_verified", true}});
        });
    };
    // Saved by a start that saw no bus; this start sees the erring service.
    o.prepare = [&](const fs::path& dir) {
        ASSERT_TRUE(crypto::save_session_file(dir, "tok-alice"));
        sealed = read_raw(dir / "session.txt");
        platform::secret_service_clear();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);  // the harness's home puts the old value back
    };
    LoopHarness h(std::move(o));
    ASSERT_TRUE(h.wait_for([](const quorvane::AppState& s) { return quorvane::status::auth_text(s) == crypto::keyring_unavailable; }))
        << h.read([](const quorvane::AppState& s) { return quorvane::status::auth_text(s).value_or("(none)"); });
    EXPECT_FALSE(h.read([](const quorvane::AppState& s) { return s.connection.session.has_value(); }));
    ASSERT_TRUE(h.disk_settled());
    EXPECT_EQ(read_raw(h.data_dir() / "session.txt"), sealed);

    go_away();
    ASSERT_TRUE(h.wait_for([](const quorvane::AppState& s) { return s.connection.session.has_value(); },
                           std::chrono::seconds(20)));
    EXPECT_FALSE(h.read([](const quorvane::AppState& s) { return quorvane::status::auth_text(s).has_value(); }));
}
