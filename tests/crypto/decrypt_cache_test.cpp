#include <gtest/gtest.h>

#include "crypto/decrypt_cache.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/protected_file.hpp"
#include "data_dir.hpp"

namespace quorvane::crypto {
namespace {

TEST(DecryptCache, KeysAreIdColonAndTheFirst16HexDigitsOfSha256) {
    // SHA-256("abc") = ba7816bf8f01cfea...
    EXPECT_EQ(ciphertext_hash("abc"), "ba7816bf8f01cfea");
    EXPECT_EQ(decrypt_cache_key("m1", "abc"), "m1:ba7816bf8f01cfea");
    EXPECT_EQ(decrypt_cache_key("", "abc"), ":ba7816bf8f01cfea");
}

TEST(DecryptCache, LookupsPreferTheIdRowAndFallBackToTheCiphertext) {
    DecryptCache cache;
    cache.insert("", "CT", "own copy");
    EXPECT_EQ(cache.get("any-id", "CT"), "own copy");
    EXPECT_EQ(cache.get_by_ciphertext("CT"), "own copy");
    cache.entries[decrypt_cache_key("m1", "CT")] = "by id";
    EXPECT_EQ(cache.get("m1", "CT"), "by id");
    EXPECT_EQ(cache.get("m1", "other"), std::nullopt);
}

// A look-up puts the row's key together on the stack when it is short and on the heap when it
// is long; both find the id's row, and only that one.
TEST(DecryptCache, LookupsFindTheIdRowForShortAndLongIds) {
    for (const std::string& id : {std::string("m1"), std::string(79, 'a'), std::string(80, 'b'), std::string(300, 'c')}) {
        DecryptCache cache;
        cache.insert("", "CT", "by ciphertext");
        cache.entries[decrypt_cache_key(id, "CT")] = "by id";
        EXPECT_EQ(cache.get(id, "CT"), "by id") << id.size();
        EXPECT_EQ(cache.find(id, ciphertext_hash_digits("CT").view()), cache.find(id, ciphertext_hash("CT")));
        EXPECT_EQ(cache.get(id + "x", "CT"), "by ciphertext") << id.size();
        EXPECT_EQ(cache.get(id, "other"), std::nullopt);
    }
}

// The cache is the only plaintext of messages whose keys are spent: more than 5,000 of them
// must all stay readable, in memory and through the file.
TEST(DecryptCache, SurvivesMoreThan5000EntriesWithNothingLost) {
    testing::DataDir dir;
    DecryptCache cache;
    const int count = 6500;
    for (int i = 0; i < count; ++i) cache.insert("m" + std::to_string(i), "ct" + std::to_string(i), "p" + std::to_string(i));
    save_decrypt_cache(cache, dir.path, "me", "peer");
    const auto loaded = load_decrypt_cache(dir.path, "me", "peer");
    for (const DecryptCache* c : std::initializer_list<const DecryptCache*>{&cache, &loaded}) {
        EXPECT_EQ(c->by_ciphertext.size(), std::size_t(count));
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(c->get("m" + std::to_string(i), "ct" + std::to_string(i)), "p" + std::to_string(i));
            ASSERT_EQ(c->get_by_ciphertext("ct" + std::to_string(i)), "p" + std::to_string(i));
        }
    }
    // Each plaintext is stored once in the file, not once per map.
    EXPECT_LT(loaded.entries.size(), 10u);
}

TEST(DecryptCache, FileRoundTripAndUnusableFiles) {
    testing::DataDir dir;
    DecryptCache cache;
    cache.insert("m1", "CT1", "{\"text\":\"hi\"}");
    cache.entries["m2:" + ciphertext_hash("CT2")] = "only by id";
    save_decrypt_cache(cache, dir.path, "me", "peer");
    auto loaded = load_decrypt_cache(dir.path, "me", "peer");
    EXPECT_EQ(loaded.get("m1", "CT1"), "{\"text\":\"hi\"}");
    EXPECT_EQ(loaded.get("m2", "CT2"), "only by id");

    const auto path = dir.path / "decrypt_cache_me_peer.json";
    ASSERT_TRUE(write_protected_file(path, as_bytes(R"({"entries":{}})")));
    EXPECT_EQ(load_decrypt_cache(dir.path, "me", "peer"), DecryptCache{});
    // A cache that cannot be read may hold the only readable copy of many messages: it is kept
    // aside, and the user is told where.
    for (std::string_view content : {"[]", "not json", "\xff\xfe", R"({"by_ciphertext":{}})", R"({"entries":{"a":1}})",
                                     R"({"entries":{},"entries":{}})"}) {
        ASSERT_TRUE(write_protected_file(path, as_bytes(content)));
        std::vector<std::string> notices;
        EXPECT_EQ(load_decrypt_cache(dir.path, "me", "peer", &notices), DecryptCache{}) << content;
        EXPECT_FALSE(std::filesystem::exists(path));
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            if (entry.path().filename().string().starts_with("decrypt_cache_me_peer.json.unreadable-"))
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u) << content;
        EXPECT_EQ(as_text(*read_protected_file(kept[0])), content);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(kept[0].filename().string()), std::string::npos);
        std::filesystem::remove(kept[0]);
    }
    ASSERT_TRUE(save_decrypt_cache(cache, dir.path, "me", "peer"));
    std::filesystem::create_directory(path.string() + ".tmp");
    EXPECT_FALSE(save_decrypt_cache(cache, dir.path, "me", "peer"));
    std::filesystem::remove(path.string() + ".tmp");
    delete_decrypt_cache(dir.path, "me", "peer");
    EXPECT_FALSE(std::filesystem::exists(path));
    save_decrypt_cache(cache, dir.path, "me", "a:b");
    EXPECT_EQ(load_decrypt_cache(dir.path, "me", "a:b"), DecryptCache{});
}

}  // namespace
}  // namespace quorvane::crypto
