/*
 * Checks the record of verified peers and the removal of a chat's stored history, mostly against
 * real files under a DataDir. A store is loaded for a user id, mark_verified changes it and writes
 * trust/<user id>.json, and a second load shows what reached the disk. The status and key checks
 * use a store built in memory instead, as they need no file. The vault test lays out a small tree
 * by hand and looks at what is left after each delete.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/trust_store.hpp"
#include "crypto/data_dir.hpp"

namespace quorvane::crypto {
namespace {

// A file that cannot be read gives "<missing>", so a comparison fails with readable text instead
// of dereferencing an empty optional.
std::string read_all(const std::filesystem::path& p) {
    auto bytes = read_file(p);
    return bytes ? as_text(*bytes) : std::string("<missing>");
}

TEST(TrustStore, VerifyWritesTheIndentedFileAndReloads) {
    testing::DataDir dir;
    auto store = VerifiedPeerStore::load(dir.path, "me");
    EXPECT_EQ(store.user_id, "me");
    ASSERT_TRUE(store.mark_verified(dir.path, "peer", "0123456789abcdef"));
    // Verifying the same peer again replaces its fingerprint: one entry remains and the file holds
    // the second value.
    ASSERT_TRUE(store.mark_verified(dir.path, "peer", "fedcba9876543210"));
    EXPECT_EQ(store.entries.size(), 1u);
    const std::string file = read_all(dir.path / "trust" / "me.json");
    // The exact text counts: two-space indents and no newline at the end. The time is taken from
    // the store because it is not known beforehand.
    const std::string expected = "{\n  \"entries\": {\n    \"peer\": {\n      \"fingerprint\": \"fedcba9876543210\",\n"
                                 "      \"verified_at\": " +
                                 std::to_string(store.entries["peer"].verified_at) + "\n    }\n  }\n}";
    EXPECT_EQ(file, expected);
    EXPECT_EQ(VerifiedPeerStore::load(dir.path, "me"), store);
    // With no entries the object closes on its own line, and the user id is not part of the file.
    EXPECT_EQ(trust_file_json(VerifiedPeerStore{}), "{\n  \"entries\": {}\n}");
}

TEST(TrustStore, StatusComparesByteForByte) {
    VerifiedPeerStore store{"me", {{"p", {"abcdef0123456789", 1}}}};
    EXPECT_EQ(store.status("p", "abcdef0123456789").trust, PeerTrust::Verified);
    // The same hex digits in capitals count as a change, and the status carries the stored
    // fingerprint, not the one asked about.
    EXPECT_EQ(store.status("p", "ABCDEF0123456789"), (PeerStatus{PeerTrust::Changed, "abcdef0123456789"}));
    // A peer without an entry is NotVerified, never Changed, since there is nothing to differ
    // from.
    EXPECT_EQ(store.status("q", "abcdef0123456789").trust, PeerTrust::NotVerified);
}

// Earlier verifications are what make a swapped key show as changed: a trust file that cannot be
// read is kept aside, never replaced by the next verification's single entry.
TEST(TrustStore, UnusableFilesAreKeptAsideAndNeverOverwritten) {
    // In turn: no "entries", a fractional time, no time at all, a second document after the first,
    // and a repeated key. One bad entry makes the whole file unusable.
    for (const char* bad : {R"({"other":{}})", R"({"entries":{"p":{"fingerprint":"f","verified_at":1.5}}})",
                            R"({"entries":{"p":{"fingerprint":"f"}}})", "{} {}", R"({"entries":{},"entries":{}})"}) {
        testing::DataDir dir;
        const auto file = dir.path / "trust" / "me.json";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << bad;
        std::vector<std::string> notices;
        auto store = VerifiedPeerStore::load(dir.path, "me", &notices);
        EXPECT_TRUE(store.entries.empty()) << bad;
        ASSERT_EQ(notices.size(), 1u) << bad;
        // This save is the step that could destroy the old bytes, so the folder is examined after
        // it.
        ASSERT_TRUE(store.mark_verified(dir.path, "new-peer", "0011223344556677"));

        // Whatever is not me.json is collected, so a leftover temporary file would also break the
        // count of one.
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
            if (entry.path() != file) kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u) << bad;
        EXPECT_TRUE(kept[0].filename().string().starts_with("me.json.unreadable-")) << kept[0];
        EXPECT_EQ(read_all(kept[0]), bad);
        // The notice has to name the file that was kept, or the user could not find it.
        EXPECT_NE(notices[0].find(kept[0].filename().string()), std::string::npos) << notices[0];
        EXPECT_EQ(VerifiedPeerStore::load(dir.path, "me").entries.size(), 1u);
    }
    testing::DataDir dir;
    std::filesystem::create_directories(dir.path / "trust");
    std::ofstream(dir.path / "trust" / "me.json") << R"( {"entries":{}, "extra":1} )";
    EXPECT_TRUE(VerifiedPeerStore::load(dir.path, "me").entries.empty());
}

TEST(TrustStore, BeforeLoadAndForUnusableIdsNothingIsWritten) {
    testing::DataDir dir;
    VerifiedPeerStore unloaded;
    EXPECT_EQ(unloaded.mark_verified(dir.path, "p", "0011223344556677").error(),
              "VerifiedPeerStore::save called before load");
    // The error concerns the file alone; the entry made before it stays.
    EXPECT_EQ(unloaded.entries.size(), 1u);  // kept in memory
    // For ids like these load returns a store with an empty user id, and the later save then
    // fails.
    for (const char* id : {"a\\b", "c:d", "..", ""}) {
        auto store = VerifiedPeerStore::load(dir.path, id);
        EXPECT_TRUE(store.user_id.empty());
        EXPECT_FALSE(store.mark_verified(dir.path, "p", "0011223344556677"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// The link shows "unknown" when a session carries no peer key: verifying it would vouch for nothing.
TEST(TrustStore, ThePlaceholderUnknownIsNeverVerified) {
    testing::DataDir dir;
    auto store = VerifiedPeerStore::load(dir.path, "me");
    EXPECT_FALSE(store.mark_verified(dir.path, "p", "unknown"));
    EXPECT_FALSE(store.mark_verified(dir.path, "p", ""));
    // Here the refusal comes before an entry is made, unlike a save before load, which leaves its
    // entry in memory.
    EXPECT_TRUE(store.entries.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path / "trust" / "me.json"));
}

TEST(TrustStore, AVerifiedPeersChangedBackendKeyIsRefused) {
    const auto key = x25519_generate();
    const auto other = x25519_generate();
    // The entry holds the key's short hash while the check is given the whole key in base64, so
    // the key must be decoded and hashed before comparing.
    VerifiedPeerStore store{"me", {{"p", {short_hash_hex(key.public_key), 1}}}};
    EXPECT_TRUE(store.check_backend_key("p", base64_encode(key.public_key)));
    EXPECT_EQ(store.check_backend_key("p", base64_encode(other.public_key)).error(), "Security key changed");
    // Without a verified entry any key passes, even one that was refused for "p".
    EXPECT_TRUE(store.check_backend_key("not-verified", base64_encode(other.public_key)));
}

TEST(Vault, ClearingAChatRemovesItsFileAndMediaFolder) {
    testing::DataDir dir;
    // Each unsuitable character becomes one underscore, so "ü" gives one although it is two bytes
    // in UTF-8.
    EXPECT_EQ(reduced_conversation_id("a:b/ü"), "a_b__");
    EXPECT_EQ(reduced_conversation_id(""), "");
    const auto vault = vault_dir(dir.path, "me");
    EXPECT_EQ(vault, dir.path / "vault" / "me");
    EXPECT_EQ(vault_dir_text(dir.path, "me"), (dir.path / "vault" / "me").string());
    std::filesystem::create_directories(vault / "chats");
    // The nested folder with a file in it makes sure that the removal goes all the way down.
    std::filesystem::create_directories(vault / "media" / "a_b__" / "sub");
    std::filesystem::create_directories(vault / "media" / "keep");
    std::ofstream(vault / "chats" / "a_b__.bin") << "x";
    std::ofstream(vault / "media" / "a_b__" / "sub" / "img") << "x";
    // The caller passes the id unreduced; the delete must arrive at a_b__ by itself.
    delete_conversation_history(dir.path, "me", "a:b/ü");
    EXPECT_FALSE(std::filesystem::exists(vault / "chats" / "a_b__.bin"));
    EXPECT_FALSE(std::filesystem::exists(vault / "media" / "a_b__"));
    EXPECT_TRUE(std::filesystem::exists(vault / "media" / "keep"));
    delete_conversation_history(dir.path, "me", "nothing-here");
    // An empty id must not take the whole media folder with it.
    delete_conversation_history(dir.path, "me", "");
    EXPECT_TRUE(std::filesystem::exists(vault / "media" / "keep"));
    // "keep" does exist under "me", so a user id with a colon must not end up in that user's
    // folder.
    delete_conversation_history(dir.path, "me:x", "keep");
    EXPECT_TRUE(std::filesystem::exists(vault / "media" / "keep"));
}

}  // namespace
}  // namespace quorvane::crypto
