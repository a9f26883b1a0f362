// Runs inside its own session bus with an unlocked keyring (with_keyring.sh).
#include "platform/protect.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace platform = quorvane::platform;

namespace {

platform::Bytes bytes(std::string_view s) { return platform::Bytes(s.begin(), s.end()); }

class SecretService : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("QUORVANE_KEYRING_TEST") == nullptr) GTEST_SKIP() << "needs with_keyring.sh";
        platform::secret_service_clear();
    }
    void TearDown() override { platform::secret_service_clear(); }
};

}  // namespace

TEST_F(SecretService, AnswersAndKeepsOneKey) {
    ASSERT_EQ(platform::secret_service_lookup().state, platform::SecretServiceState::Missing);
    const auto created = platform::secret_service_create();
    ASSERT_TRUE(created);
    const auto found = platform::secret_service_lookup();
    EXPECT_EQ(found.state, platform::SecretServiceState::Found);
    EXPECT_EQ(found.key, created);
}

TEST_F(SecretService, HoldsTheMasterKeyWhenItAnswers) {
    auto sealed = platform::protect(bytes("session-token"));
    ASSERT_TRUE(sealed);
    const auto stored = platform::secret_service_lookup();
    ASSERT_EQ(stored.state, platform::SecretServiceState::Found);
    EXPECT_EQ(platform::open(*stored.key, *sealed), bytes("session-token"));
    EXPECT_EQ(platform::unprotect(*sealed), bytes("session-token"));
    // No key file is written beside the Secret Service's key.
    const auto file = platform::default_key_file();
    ASSERT_TRUE(file);
    EXPECT_FALSE(std::filesystem::exists(*file));
}
