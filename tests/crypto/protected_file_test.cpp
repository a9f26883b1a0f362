/*
 * Tests the sealed-file layer and the plain atomic writer against a real file system. The checks
 * run in both directions: some write through crypto and then look at raw bytes and modes, others
 * plant raw bytes and read them through crypto. PrivateHome comes before any call to
 * app_data_folder, because that path follows the environment at the time of the call. The failure
 * tests block a path with a file or folder of the wrong kind and then check that the old content
 * is still there.
 */
#include "crypto/stores/protected_file.hpp"

#include "platform/data_dir.hpp"

#include "util/private_home.hpp"
#include "util/raw_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace crypto = quorvane::crypto;
namespace platform = quorvane::platform;
namespace fs = std::filesystem;

namespace {

crypto::Bytes bytes(std::string_view s) { return crypto::Bytes(s.begin(), s.end()); }

// st_mode also holds the file type, so a regular file reads as 0100600; the mask leaves 0600 but
// would still show a setuid, setgid or sticky bit.
mode_t mode_of(const fs::path& p) {
    struct stat st{};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(DataFolder, QuorvaneUnderTheRoamingFolder) {
    PrivateHome home;
    EXPECT_EQ(platform::app_data_folder(), home.data_dir());
    // The second call gives a different path, so the folder is worked out anew each time and not
    // remembered from the first call.
    EnvGuard appdata("APPDATA", "/roaming");
    EXPECT_EQ(platform::app_data_folder(), fs::path("/roaming/Quorvane"));
    EXPECT_FALSE(fs::exists(home.data_dir()));  // computing the path creates nothing
}

TEST(PathRule, OnlyPlainIdsBecomeNames) {
    // Three dots are an ordinary name; only one or two have a meaning to the file system. The id
    // with a NUL needs its length of 3 spelled out, since the literal alone would end at the a and
    // pass as a good id.
    struct Case {
        std::string_view id;
        bool fits;
    } cases[] = {
        {"k57abc", true},  {"user.name", true},  {"...", true},    {"", false},
        {".", false},      {"..", false},        {"a/b", false},   {"a\\b", false},
        {"c:", false},     {"/abs", false},      {std::string_view("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(crypto::id_fits_path(c.id), c.fits) << c.id;
}

TEST(ProtectedFile, RoundTripKeepsNoClearTextAndPrivateModes) {
    PrivateHome home;
    const fs::path file = platform::app_data_folder() / "nested" / "session.txt";
    // Neither the data folder nor nested exists yet, so this write has to make both; the mode
    // checks below cover each level.
    ASSERT_TRUE(crypto::write_protected_file(file, bytes("my-session-token")));
    const std::string raw = read_raw(file);
    EXPECT_EQ(raw.substr(0, 5), "VKDP1");
    EXPECT_EQ(raw.find("my-session-token"), std::string::npos);
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(mode_of(file.parent_path()), 0700u);
    EXPECT_EQ(mode_of(platform::app_data_folder()), 0700u);
    EXPECT_EQ(crypto::read_protected_file(file), bytes("my-session-token"));
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

    // Empty content is still content: the read must give a value with no bytes, which differs from
    // the nullopt of a file that cannot be read.
    ASSERT_TRUE(crypto::write_protected_file(file, {}));
    EXPECT_EQ(crypto::read_protected_file(file), crypto::Bytes{});
}

// The first five bytes alone decide. With VKDP1 in front, a body that does not open gives nullopt,
// even when it is missing altogether; one byte less or another last digit makes the same file
// clear text, returned as it stands.
TEST(ProtectedFile, HeaderDecidesWhatIsProtected) {
    PrivateHome home;
    const fs::path dir = platform::app_data_folder();
    struct Case {
        const char* name;
        std::string content;
        std::optional<crypto::Bytes> read;
    } cases[] = {
        {"header-only", "VKDP1", std::nullopt},
        {"damaged", "VKDP1" + std::string(40, 'x'), std::nullopt},
        {"four-bytes", "VKDP", bytes("VKDP")},
        {"other-version", "VKDP2abc", bytes("VKDP2abc")},
        {"empty", "", crypto::Bytes{}},
        {"plain-token", "token-in-clear\n", bytes("token-in-clear\n")},
    };
    for (const auto& c : cases) {
        write_raw(dir / c.name, c.content);
        EXPECT_EQ(crypto::read_protected_file(dir / c.name), c.read) << c.name;
    }
    EXPECT_FALSE(crypto::read_protected_file(dir / "missing"));
    EXPECT_FALSE(crypto::read_protected_file(dir));  // a folder is no file

    // A plain file becomes protected with its next write.
    ASSERT_TRUE(crypto::write_protected_file(dir / "plain-token", bytes("token-in-clear")));
    EXPECT_EQ(read_raw(dir / "plain-token").substr(0, 5), "VKDP1");
}

TEST(ProtectedFile, AnotherUsersFileReadsAsAbsent) {
    fs::path file;
    // Lives outside both homes, so the file is still there after the first home has gone and the
    // second read fails on the key, not on a missing file.
    TempDir shared;
    {
        PrivateHome first;
        file = shared.path() / "session.txt";
        ASSERT_TRUE(crypto::write_protected_file(file, bytes("first user's token")));
    }
    PrivateHome second;
    EXPECT_FALSE(crypto::read_protected_file(file));
}

TEST(ProtectedFile, FailedProtectionLeavesTheOldFile) {
    PrivateHome home;
    const fs::path file = platform::app_data_folder() / "session.txt";
    write_raw(file, "old-token");
    // The key's folder cannot be made (a file holds its name): no key can be had.
    const fs::path keys = home.path() / "data" / "quorvane-keys";
    // Has to come before the first sealed write in this home, which would otherwise make the key
    // folder. The old token went in with write_raw, which needs no key.
    write_raw(keys, "not a folder");
    const auto written = crypto::write_protected_file(file, bytes("new-token"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "DPAPI CryptProtectData failed");
    EXPECT_EQ(read_raw(file), "old-token");

    // A folder where the key file should be is no key, and says so.
    fs::remove(keys);
    // Something does exist at the key's path, so it must not count as a first start: a new key
    // made here could not open files sealed with an earlier one.
    fs::create_directories(keys / "protect.key");
    const auto refused = crypto::write_protected_file(file, bytes("new-token"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "The key file " + (keys / "protect.key").string() +
                                   " is not a key: nothing is opened or replaced until it is.");
    EXPECT_EQ(read_raw(file), "old-token");
}

TEST(AtomicWrite, ReplacesWholeOrNotAtAll) {
    PrivateHome home;
    const fs::path file = home.path() / "a" / "b" / "settings.json";
    ASSERT_TRUE(crypto::write_file_atomic(file, std::string_view("{\"v\": 1}")));
    // The second text is shorter, 2 bytes after 8, so writing over the old file without cutting it
    // would leave a tail behind.
    ASSERT_TRUE(crypto::write_file_atomic(file, std::string_view("{}")));
    EXPECT_EQ(read_raw(file), "{}");
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(mode_of(file.parent_path()), 0700u);

    // The temporary file cannot be made: the write fails and the old content stays.
    fs::create_directories(file.string() + ".tmp");
    EXPECT_FALSE(crypto::write_file_atomic(file, std::string_view("new")));
    EXPECT_EQ(read_raw(file), "{}");
    // read_file gives the bytes as they lie on disk, so this also shows that the atomic writer
    // adds no header and does not seal.
    EXPECT_EQ(crypto::read_file(file), bytes("{}"));
}
