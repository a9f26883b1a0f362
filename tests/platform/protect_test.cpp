/*
 * Checks how secrets are sealed, where the master key lives on disk, and which key files are
 * accepted. The tests build up in layers: the settings folder, sealing with a given key, the key
 * file by itself, and at last protect and unprotect, which find the key themselves. Tests that
 * touch the environment or the disk first take a private home, and the paths they use are built
 * from it.
 */
#include "platform/data_dir.hpp"
#include "platform/protect.hpp"

#include "util/private_home.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace platform = quorvane::platform;
namespace fs = std::filesystem;

namespace {

platform::Bytes protect_bytes(std::string_view s) { return platform::Bytes(s.begin(), s.end()); }

void write_raw(const fs::path& p, std::string_view content, mode_t mode) {
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the content is on file before the
    // mode changes. The mode is set explicitly because the umask would otherwise cut bits from it.
    std::ofstream(p, std::ios::binary) << content;
    ::chmod(p.c_str(), mode);
}

mode_t protect_mode_of(const fs::path& p) {
    struct stat st{};
    ::stat(p.c_str(), &st);
    // The mask drops the file type bits and leaves the permissions, so results compare directly
    // with values such as 0600.
    return st.st_mode & 07777;
}

}  // namespace

TEST(RoamingFolder, FollowsAppdataThenXdgThenHome) {
    PrivateHome home;
    const auto h = home.path().string();
    struct Case {
        const char* appdata;
        const char* xdg;
        std::string expected;
    } cases[] = {
        {"/roam/appdata", "/xdg/config", "/roam/appdata"},
        {nullptr, "/xdg/config", "/xdg/config"},
        {nullptr, nullptr, h + "/.config"},
        {nullptr, "relative/config", h + "/.config"},
        {"", "", h + "/.config"},
    };
    for (const auto& c : cases) {
        // Null stands for an unset variable and "" for one that is set but empty. The last two
        // rows expect a relative XDG path and empty values to be passed over, leaving .config
        // under the home.
        EnvGuard appdata("APPDATA", c.appdata);
        EnvGuard xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(platform::roaming_app_data_dir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(Seal, OpensOnlyWithTheSameKeyAndUntouchedBytes) {
    platform::MasterKey key{};
    key[0] = 1;
    platform::MasterKey other = key;
    // The two keys differ only in their last byte, so a key that was cut short on its way to the
    // cipher would wrongly open the blob.
    other[31] = 9;
    for (std::string_view plain : {std::string_view(""), std::string_view("token-123"),
                                   std::string_view("\0binary\xff", 8)}) {
        auto sealed = platform::seal(key, protect_bytes(plain));
        ASSERT_TRUE(sealed);
        // Sealing adds a fixed 28 bytes: the empty text gives 28 and "token-123" gives 37.
        EXPECT_EQ(sealed->size(), plain.size() + 28);
        EXPECT_EQ(platform::open(key, *sealed), protect_bytes(plain));
        EXPECT_FALSE(platform::open(other, *sealed));
        // Flips one bit at the start, middle and end; for the empty text these are bytes 0, 14 and
        // 27. A change anywhere tried must make opening fail rather than return altered text.
        for (std::size_t i : {std::size_t{0}, sealed->size() / 2, sealed->size() - 1}) {
            auto damaged = *sealed;
            damaged[i] ^= 0x01;
            EXPECT_FALSE(platform::open(key, damaged)) << "byte " << i;
        }
    }
    // One byte shorter than the seal of an empty text, so no seal can have this size.
    EXPECT_FALSE(platform::open(key, platform::Bytes(27, 0)));
    // Two seals of one text differ: every seal has its own nonce.
    EXPECT_NE(platform::seal(key, protect_bytes("same")), platform::seal(key, protect_bytes("same")));
}

TEST(KeyFile, CreatedPrivateAndReadBack) {
    PrivateHome home;
    const fs::path file = home.path() / "keys" / "protect.key";
    // With create false an absent file is an error, and the later calls show that create true
    // returns an existing key instead of making another.
    EXPECT_FALSE(platform::key_file_master_key(file, false));
    const auto created = platform::key_file_master_key(file, true);
    ASSERT_TRUE(created);
    EXPECT_EQ(fs::file_size(file), 32u);
    EXPECT_EQ(protect_mode_of(file), 0600u);
    EXPECT_EQ(protect_mode_of(file.parent_path()), 0700u);
    EXPECT_EQ(platform::key_file_master_key(file, false), created);
    EXPECT_EQ(platform::key_file_master_key(file, true), created);
    EXPECT_TRUE(fs::directory_iterator(file.parent_path()) != fs::directory_iterator());
    // The key is the only entry in its folder, so creating it leaves no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(KeyFile, UnfitFilesAreRefusedAndNeverReplaced) {
    PrivateHome home;
    struct Case {
        const char* name;
        std::string content;
        mode_t mode;
        platform::ProtectFailure why;
    } cases[] = {
        {"short", std::string(31, 'k'), 0600, platform::ProtectFailure::KeyFileNotAKey},
        {"long", std::string(33, 'k'), 0600, platform::ProtectFailure::KeyFileNotAKey},
    };
    for (const auto& c : cases) {
        const fs::path file = home.path() / c.name / "protect.key";
        write_raw(file, c.content, c.mode);
        // Asking to create must not turn a bad file into a new key: whatever the old key sealed
        // would be lost.
        for (bool create : {false, true}) {
            const auto key = platform::key_file_master_key(file, create);
            ASSERT_FALSE(key) << c.name;
            EXPECT_EQ(key.error(), c.why) << c.name;
        }
        EXPECT_EQ(fs::file_size(file), c.content.size()) << c.name;
    }
    const fs::path target = home.path() / "target.key";
    // The target is a fitting key with a private mode, so the link is the only ground for refusal.
    write_raw(target, std::string(32, 'k'), 0600);
    const fs::path link = home.path() / "link" / "protect.key";
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
    const auto linked = platform::key_file_master_key(link, true);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error(), platform::ProtectFailure::KeyFileNotPrivate);
    EXPECT_TRUE(fs::is_symlink(link));

    const fs::path theirs = home.path() / "theirs" / "protect.key";
    write_raw(theirs, std::string(32, 'k'), 0600);
    // Giving a file to another user needs privileges, so this test has to run with them.
    ASSERT_EQ(::chown(theirs.c_str(), 4242, 4242), 0);
    const auto other = platform::key_file_master_key(theirs, true);
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), platform::ProtectFailure::KeyFileNotYours);
    EXPECT_EQ(protect_mode_of(theirs), 0600u);
}

// The user's own key restored with a looser umask is the key still: made private and used.
TEST(KeyFile, TheUsersOwnLooseKeyIsTightenedAndUsed) {
    PrivateHome home;
    platform::MasterKey written{};
    written.fill('k');
    for (mode_t mode : {0640, 0604, 0666}) {
        // The folder name is the mode in decimal, 0640 giving "416", so each round has its own
        // file.
        const fs::path file = home.path() / std::to_string(mode) / "protect.key";
        write_raw(file, std::string(32, 'k'), mode);
        ::chmod(file.parent_path().c_str(), 0755);
        const auto key = platform::key_file_master_key(file, false);
        ASSERT_TRUE(key) << mode;
        // The file holds the raw key bytes with no encoding: 32 letters k are the key itself.
        EXPECT_EQ(*key, written);
        EXPECT_EQ(protect_mode_of(file), 0600u) << mode;
        EXPECT_EQ(protect_mode_of(file.parent_path()), 0700u) << mode;
    }
}

TEST(MasterKey, WithoutSessionBusTheKeyFileHoldsIt) {
    PrivateHome home;
    ASSERT_EQ(platform::secret_service_lookup().state, platform::SecretServiceState::NoService);
    // A blob sealed earlier cannot open under a fresh key, so unprotect fails without making one;
    // protect below does make it.
    EXPECT_FALSE(platform::unprotect(platform::Bytes(40, 1)));  // no key yet, and none made
    EXPECT_FALSE(fs::exists(home.path() / "data" / "quorvane-keys"));

    auto sealed = platform::protect(protect_bytes("secret"));
    ASSERT_TRUE(sealed);
    const fs::path file = home.path() / "data" / "quorvane-keys" / "protect.key";
    ASSERT_EQ(platform::default_key_file(), file);
    const auto key = platform::key_file_master_key(file, false);
    ASSERT_TRUE(key);
    EXPECT_EQ(platform::open(*key, *sealed), protect_bytes("secret"));
    EXPECT_EQ(platform::unprotect(*sealed), protect_bytes("secret"));

    // Another user's home has another key: the blob does not open there.
    PrivateHome other;
    // The first home's key was used just above, so this also shows that it is not carried over to
    // the new home.
    EXPECT_FALSE(platform::unprotect(*sealed));
}
