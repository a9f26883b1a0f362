/*
 * Tests the file that holds one user's key pair for secure links, through its single entry,
 * load_or_create_identity. A key is made only where nothing exists under the file's name; a good
 * file in clear is sealed in place, and an unusable one is refused and left alone, because a new
 * key in its place would lose the old secret. Each test plants what it needs in its own folder,
 * loads, and then looks at the file either raw, as it lies on disk, or plain, after opening the
 * seal.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/base64.hpp"
#include "crypto/data_dir.hpp"
#include "crypto/stores/identity_file.hpp"
#include "crypto/stores/protected_file.hpp"

namespace quorvane::crypto {
namespace {

// A missing file gives a marker text, so a comparison fails with something readable instead of
// using an empty result.
std::string raw(const std::filesystem::path& p) {
    auto bytes = read_file(p);
    return bytes ? as_text(*bytes) : std::string("<missing>");
}

// Files in clear pass through read_protected_file unchanged, so equal text here does not prove
// sealing; the tests ask is_protected_blob for that.
std::string plain(const std::filesystem::path& p) {
    auto bytes = read_protected_file(p);
    return bytes ? as_text(*bytes) : std::string("<unreadable>");
}

// ASSERT_TRUE returns from the function it stands in, so this one must be void, and a failure here
// ends the helper but not the calling test.
void write_atomically(const std::filesystem::path& p, std::string_view content) { ASSERT_TRUE(write_file_atomic(p, content)); }

// The bytes not named are zero, so both are full keys of 32 bytes.
const std::string pub = base64_encode(Key32{1, 2, 3});
const std::string sec = base64_encode(Key32{9, 8, 7});

TEST(IdentityFile, MadeOnceThenLoadedWithoutRewriting) {
    testing::DataDir dir;
    auto first = load_or_create_identity(dir.path, "u1");
    ASSERT_TRUE(first) << first.error();
    const auto path = identity_file_path(dir.path, "u1");
    EXPECT_EQ(path.filename(), "tessaloy_u1.key");
    EXPECT_TRUE(is_protected_blob(*read_file(path)));
    EXPECT_EQ(plain(path), first->public_b64 + "\n" + base64_encode(first->secret) + "\n");

    // Sealing draws a fresh nonce, so unchanged bytes prove that the loads wrote nothing.
    const std::string sealed = raw(path);
    // The time also catches a rewrite that puts the very same bytes back.
    const auto written_at = std::filesystem::last_write_time(path);
    for (int i = 0; i < 3; ++i) {
        auto again = load_or_create_identity(dir.path, "u1");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->public_b64, first->public_b64);
        EXPECT_EQ(again->secret, first->secret);
    }
    EXPECT_EQ(raw(path), sealed);
    EXPECT_EQ(std::filesystem::last_write_time(path), written_at);
}

TEST(IdentityFile, OldPlainFilesAreSealedOnceAsTwoLines) {
    // Blank lines are skipped, and a carriage return or spaces around a key are trimmed. Whatever
    // follows the second key is ignored and is gone after sealing.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"blank lines, CR and spaces", "\n\n" + pub + "\r\n  " + sec + "  \n"},
        {"a third line", pub + "\n" + sec + "\nextra\n"},
    };
    for (const auto& c : cases) {
        testing::DataDir dir;
        const auto path = identity_file_path(dir.path, "u1");
        write_atomically(path, c.content);
        auto loaded = load_or_create_identity(dir.path, "u1");
        ASSERT_TRUE(loaded) << c.name << ": " << loaded.error();
        EXPECT_EQ(loaded->public_b64, pub) << c.name;
        EXPECT_EQ(base64_encode(loaded->secret), sec) << c.name;
        EXPECT_TRUE(is_protected_blob(*read_file(path))) << c.name;
        EXPECT_EQ(plain(path), pub + "\n" + sec + "\n") << c.name;
    }
}

TEST(IdentityFile, UnusableFilesAreRefusedAndKept) {
    // One byte short of a key but valid base64, so only the length check can refuse it.
    const std::string short_key = base64_encode(std::array<std::uint8_t, 31>{});
    // Two errors are told apart: content that can be read but is not two good keys is damaged,
    // while a sealed blob that does not open could not be read. An empty file counts as damaged,
    // not as absent, so no new key is made for it.
    const struct {
        const char* name;
        std::string content;
        const char* error;
    } cases[] = {
        {"a key of 31 bytes", pub + "\n" + short_key + "\n", "the key file for secure links is damaged"},
        {"one line", pub + "\n", "the key file for secure links is damaged"},
        {"not base64", pub + "\n!!!!\n", "the key file for secure links is damaged"},
        {"not UTF-8", std::string("\xff\xfe\n", 3) + sec + "\n", "the key file for secure links is damaged"},
        {"an empty file", "", "the key file for secure links is damaged"},
        {"a sealed blob this user cannot open", "VKDP1garbage-that-is-no-sealed-content",
         "couldn't read the key file for secure links"},
    };
    for (const auto& c : cases) {
        testing::DataDir dir;
        const auto path = identity_file_path(dir.path, "u1");
        write_atomically(path, c.content);
        auto loaded = load_or_create_identity(dir.path, "u1");
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_EQ(loaded.error(), c.error) << c.name;
        EXPECT_EQ(raw(path), c.content) << c.name;
    }
}

// The identity may be the first file of a new data folder: the folder is made for this user only.
TEST(IdentityFile, MakesAMissingDataFolderPrivate) {
    testing::DataDir dir;
    // Two levels are missing, and both must be made with access for the owner only, not just the
    // last one.
    const auto data = dir.path / "new" / "Quorvane";
    ASSERT_TRUE(load_or_create_identity(data, "u1"));
    for (const auto& folder : {data, data.parent_path()})
        EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all) << folder;
}

TEST(IdentityFile, AFolderInPlaceOfTheFileIsAnErrorNotANewKey) {
    testing::DataDir dir;
    const auto path = identity_file_path(dir.path, "u1");
    // The path exists but cannot be read as a file, which must not be taken for a first start.
    std::filesystem::create_directories(path);
    auto loaded = load_or_create_identity(dir.path, "u1");
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "couldn't read the key file for secure links");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(IdentityFile, IdsThatLeaveTheFolderTouchNothing) {
    testing::DataDir dir;
    for (const char* id : {"../u1", "a/b", "a\\b", "c:", "..", ""}) {
        auto loaded = load_or_create_identity(dir.path, id);
        EXPECT_FALSE(loaded) << id;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(IdentityFile, FirstLoadsAtOnceAgreeOnOneKey) {
    testing::DataDir dir;
    constexpr int loaders = 8;
    // Sized before the threads start, so each one writes to its own element and the vector never
    // grows under them.
    std::vector<std::string> keys(loaders);
    std::vector<std::thread> threads;
    for (int i = 0; i < loaders; ++i) {
        // The index is captured by value because the loop goes on changing it; the rest may be
        // captured by reference, as the threads are joined before it goes out of scope.
        threads.emplace_back([&, i] {
            auto loaded = load_or_create_identity(dir.path, "u1");
            keys[i] = loaded ? loaded->public_b64 : "error: " + loaded.error();
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& k : keys) EXPECT_EQ(k, keys[0]);
    // If all the loaders had failed with the same error, their texts would agree as well. This
    // load must succeed and give the same key, which rules that out and shows that the agreed key
    // is the one on disk.
    auto after = load_or_create_identity(dir.path, "u1");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->public_b64, keys[0]);
}

}  // namespace
}  // namespace quorvane::crypto
