// Runs inside a private session bus that holds no keyring (with_bare_bus.sh): the key file
// holds the master key, and nothing says the keyring is locked.
#include "platform/protect.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/local_settings.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/store_file.hpp"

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
        if (bus_mode().empty()) GTEST_SKIP() << "needs with_bare_bus.sh";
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
