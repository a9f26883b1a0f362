#include <algorithm>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "crypto/decrypt_cache.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/protected_file.hpp"
#include "data_dir.hpp"

namespace quorvane::crypto {
namespace {

TEST(DecryptCache, KeysAreIdColonAndTheFirst16HexDigitsOfSha256) {
    // SHA-256("abc") = ba7816bf8f01cfea..., SHA-256("") = e3b0c44298fc1c14...
    EXPECT_EQ(ciphertext_hash("abc"), "ba7816bf8f01cfea");
    EXPECT_EQ(ciphertext_hash(""), "e3b0c44298fc1c14");
    EXPECT_EQ(ciphertext_key("abc"), CiphertextKey{0xba7816bf8f01cfeaULL});
    EXPECT_EQ(decrypt_cache_key("m1", "abc"), "m1:ba7816bf8f01cfea");
    EXPECT_EQ(decrypt_cache_key("", "abc"), ":ba7816bf8f01cfea");
    // Only the digits a look-up writes name a row; every other text names none.
    EXPECT_EQ(ciphertext_key_from_hex("ba7816bf8f01cfea"), ciphertext_key("abc"));
    EXPECT_EQ(ciphertext_key_from_hex("000000000000000a"), CiphertextKey{10});
    for (std::string_view other : {"BA7816BF8F01CFEA", "ba7816bf8f01cfe", "ba7816bf8f01cfeaa", "ba7816bf8f01cfeg", "",
                                   "ba7816bf8f01cfe "})
        EXPECT_EQ(ciphertext_key_from_hex(other), std::nullopt) << other;
}

TEST(DecryptCache, LookupsPreferTheIdRowAndFallBackToTheCiphertext) {
    DecryptCache cache;
    EXPECT_TRUE(cache.insert("", "CT", "own copy"));
    EXPECT_EQ(cache.get("any-id", "CT"), "own copy");
    EXPECT_EQ(cache.get_by_ciphertext("CT"), "own copy");
    cache.entries[decrypt_cache_key("m1", "CT")] = "by id";
    EXPECT_EQ(cache.get("m1", "CT"), "by id");
    EXPECT_EQ(cache.get("m2", "CT"), "own copy");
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
        EXPECT_EQ(cache.get(id + "x", "CT"), "by ciphertext") << id.size();
        EXPECT_EQ(cache.get(id, "other"), std::nullopt);
    }
}

// A ciphertext gives one plaintext, so the cache holds one row for it whatever the ids: storing
// it again changes nothing. A second plaintext under a key already taken (a hash collision) is
// kept for its own message without moving any other message's answer.
TEST(DecryptCache, OneRowPerCiphertextAndNoAnswerMoves) {
    DecryptCache cache;
    bool changed = false;
    const CiphertextKey key = ciphertext_key("CT");
    EXPECT_EQ(cache.insert("m1", key, "first", changed), "first");
    EXPECT_TRUE(changed);
    changed = false;
    EXPECT_EQ(cache.insert("m2", key, "first", changed), "first");
    EXPECT_FALSE(changed);
    EXPECT_TRUE(cache.entries.empty());
    EXPECT_EQ(cache.by_ciphertext.size(), 1u);

    EXPECT_EQ(cache.insert("m3", key, "second", changed), "second");
    EXPECT_TRUE(changed);
    EXPECT_EQ(cache.get("m3", "CT"), "second");
    EXPECT_EQ(cache.get("m1", "CT"), "first");
    EXPECT_EQ(cache.get_by_ciphertext("CT"), "first");
    changed = false;
    cache.insert("m3", key, "second", changed);
    EXPECT_FALSE(changed);
    // The id's row gives way once the ciphertext's row says the same.
    cache.insert("m3", key, "first", changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(cache.entries.empty());
    EXPECT_EQ(cache.get("m3", "CT"), "first");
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
    EXPECT_EQ(loaded, cache);
    for (const DecryptCache* c : std::initializer_list<const DecryptCache*>{&cache, &loaded}) {
        EXPECT_EQ(c->by_ciphertext.size(), std::size_t(count));
        EXPECT_TRUE(c->entries.empty());  // each plaintext once
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(c->get("m" + std::to_string(i), "ct" + std::to_string(i)), "p" + std::to_string(i));
            ASSERT_EQ(c->get_by_ciphertext("ct" + std::to_string(i)), "p" + std::to_string(i));
        }
    }
}

// The file keeps the shape every earlier client wrote: "entries" then "by_ciphertext", rows
// under their digits in the order of their text.
TEST(DecryptCache, TheFileKeepsItsShape) {
    DecryptCache cache;
    cache.insert("m1", "abc", "{\"text\":\"a\"}");
    cache.insert("", "", "own \"copy\"");
    cache.entries["m2:" + ciphertext_hash("abc")] = "only m2";
    EXPECT_EQ(decrypt_cache_json(cache),
              R"({"entries":{"m2:ba7816bf8f01cfea":"only m2"},"by_ciphertext":{"ba7816bf8f01cfea":"{\"text\":\"a\"}",)"
              R"("e3b0c44298fc1c14":"own \"copy\""}})");
    EXPECT_EQ(parse_decrypt_cache_json(decrypt_cache_json(cache)), cache);

    // Many rows, and rows under keys that are no hash among them: all in the order of their text.
    DecryptCache many;
    for (int i = 0; i < 300; ++i) many.insert("", "ct" + std::to_string(i), "p" + std::to_string(i));
    many.unkeyed = {{"0", "u"}, {"7fffffffffffffffz", "u"}, {"Z", "u"}, {"zz", "u"}};
    const auto file = nlohmann::ordered_json::parse(decrypt_cache_json(many));
    std::vector<std::string> rows;
    for (const auto& [row, plaintext] : file["by_ciphertext"].items()) rows.push_back(row);
    EXPECT_EQ(rows.size(), 304u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    // Read back into a table of another secret: equal row for row, and one changed row tells.
    auto loaded = parse_decrypt_cache_json(decrypt_cache_json(many));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, many);
    loaded->by_ciphertext.begin()->second += "!";
    EXPECT_NE(*loaded, many);
}

// Files of earlier clients, read in a real data folder: each message stays readable exactly as
// it was, and the next save writes each plaintext once and loses nothing.
TEST(DecryptCache, FilesOfEarlierClientsStayReadable) {
    testing::DataDir dir;
    const auto path = dir.path / "decrypt_cache_me_peer.json";
    const std::string h1 = ciphertext_hash("CT1"), h2 = ciphertext_hash("CT2"), h3 = ciphertext_hash("CT3");
    struct Case {
        std::string name;
        std::string file;
        std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> by_id;  // id, ciphertext, answer
        std::vector<std::pair<std::string, std::optional<std::string>>> by_ciphertext;
        std::size_t id_rows;  // rows held under their id after loading
    };
    const std::vector<Case> cases = {
        {"every row under its id too",
         R"({"entries":{"m1:)" + h1 + R"(":"p1",":)" + h2 + R"(":"p2"},"by_ciphertext":{")" + h1 + R"(":"p1",")" + h2 +
             R"(":"p2"}})",
         {{"m1", "CT1", "p1"}, {"m9", "CT2", "p2"}, {"m1", "CT3", std::nullopt}},
         {{"CT1", "p1"}, {"CT2", "p2"}},
         0},
        {"no ciphertext map",
         R"({"entries":{"m1:)" + h1 + R"(":"p1","m:2:)" + h3 + R"(":"p3"}})",
         {{"m1", "CT1", "p1"}, {"m:2", "CT3", "p3"}, {"m2", "CT1", std::nullopt}},
         {{"CT1", std::nullopt}, {"CT3", std::nullopt}},
         2},
        {"an id row that says otherwise",
         R"({"entries":{"m1:)" + h1 + R"(":"mine"},"by_ciphertext":{")" + h1 + R"(":"p1"},"other":[1]})",
         {{"m1", "CT1", "mine"}, {"m2", "CT1", "p1"}},
         {{"CT1", "p1"}},
         1},
        {"rows under keys that are no hash",
         R"({"entries":{"nocolon":"a","m1:XYZ":"b"},"by_ciphertext":{"ABCDEF0123456789":"c","short":"d",")" + h2 +
             R"(":"p2"}})",
         {{"m1", "CT2", "p2"}},
         {{"CT2", "p2"}},
         2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(write_protected_file(path, as_bytes(c.file))) << c.name;
        std::vector<std::string> notices;
        auto loaded = load_decrypt_cache(dir.path, "me", "peer", &notices);
        EXPECT_TRUE(notices.empty()) << c.name;
        EXPECT_EQ(loaded.entries.size(), c.id_rows) << c.name;
        for (int round = 0; round < 2; ++round) {
            for (const auto& [id, ciphertext, answer] : c.by_id)
                EXPECT_EQ(loaded.get(id, ciphertext), answer) << c.name << " " << id << " round " << round;
            for (const auto& [ciphertext, answer] : c.by_ciphertext)
                EXPECT_EQ(loaded.get_by_ciphertext(ciphertext), answer) << c.name << " round " << round;
            // Written in the new shape and read again: the same cache, so the same answers.
            ASSERT_TRUE(save_decrypt_cache(loaded, dir.path, "me", "peer"));
            auto again = load_decrypt_cache(dir.path, "me", "peer");
            EXPECT_EQ(again, loaded) << c.name;
            loaded = std::move(again);
        }
    }
    // Rows under keys that are no hash are written back as they were read.
    const auto text = as_text(*read_protected_file(path));
    for (std::string_view row : {R"("nocolon":"a")", R"("m1:XYZ":"b")", R"("ABCDEF0123456789":"c")", R"("short":"d")"})
        EXPECT_NE(text.find(row), std::string::npos) << row;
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
                                     R"({"entries":{},"entries":{}})", R"({"entries":{},"by_ciphertext":{"a":1}})",
                                     R"({"entries":{},"by_ciphertext":[]})"}) {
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
