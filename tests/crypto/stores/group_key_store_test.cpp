/*
 * Drives the group key store through load, put and get, then checks what reached the disk by
 * loading again or by looking at the folder. Loading binds a store to a folder and an id, and put
 * changes both the memory and the file. Damage is handled at two levels: a single bad entry is
 * dropped while its neighbours stay, but a file that fails as a whole is moved aside and the store
 * starts empty.
 */
#include <gtest/gtest.h>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/data_dir.hpp"
#include "util/raw_file.hpp"

namespace quorvane::crypto {
namespace {

TEST(GroupKeyStore, PutReplacesAndSurvivesARestart) {
    testing::DataDir dir;
    auto store = load_group_key_store(dir.path, "me");
    EXPECT_TRUE(store.keys.empty());
    const Key32 k1 = random_array<32>(), k2 = random_array<32>();
    store.put("c1", 1, k1);
    store.put("c2", 4, k1);
    // Same id as the first put: the store holds one key per id, so epoch 3 takes the place of
    // epoch 1 and no history is kept.
    store.put("c1", 3, k2);
    EXPECT_EQ(store.get("c1"), (HeldGroupKey{3, k2}));
    EXPECT_EQ(store.get("nope"), std::nullopt);
    // Compares whole stores, so the entry for c2 is covered here too.
    EXPECT_EQ(load_group_key_store(dir.path, "me"), store);
    auto text = read_protected_file(dir.path / "group_keys_me.json");
    EXPECT_EQ(as_text(*text).find(' '), std::string::npos);  // compact
}

TEST(GroupKeyStore, BadEntriesAreDroppedAndBadFilesReadEmpty) {
    testing::DataDir dir;
    const auto path = dir.path / "group_keys_me.json";
    const std::string good = base64_encode(Key32{});
    const std::string short_key = base64_encode(Bytes(31, 0));
    // Entry a is whole, b has a key of 31 bytes and is dropped alone, and c has an unknown field x
    // that does no harm. That leaves two.
    ASSERT_TRUE(write_protected_file(path, as_bytes(R"({"a":{"epoch":1,"key_b64":")" + good + R"("},"b":{"epoch":2,"key_b64":")" +
                                                    short_key + R"("},"c":{"epoch":3,"key_b64":")" + good + R"(","x":0}})")));
    auto store = load_group_key_store(dir.path, "me");
    EXPECT_EQ(store.keys.size(), 2u);
    EXPECT_TRUE(store.get("a") && store.get("c"));

    // An epoch of 4294967296 is 2^32, one more than 32 bits can hold. The other two objects lack
    // the epoch or name it twice.
    for (std::string_view bad : {"not json", R"({"a":{"epoch":4294967296,"key_b64":"x"}})",
                                 R"({"a":{"key_b64":"x"}})", R"({"a":{"epoch":1,"epoch":1,"key_b64":"x"}})"}) {
        ASSERT_TRUE(write_protected_file(path, as_bytes(bad)));
        EXPECT_TRUE(load_group_key_store(dir.path, "me").keys.empty()) << bad;
        // An empty map could also come from one dropped entry; the missing file shows that the
        // whole of it was rejected.
        EXPECT_FALSE(std::filesystem::exists(path)) << bad;  // kept aside, see below
    }
}

// Keys held from before must never be written over by a store that could not read them: the
// file is kept aside under a name that says so, the user is told once, and a new file begins.
TEST(GroupKeyStore, AnUnreadableFileIsKeptAsideNotOverwritten) {
    const std::string damaged_blob = std::string("VKDP1") + std::string(40, '\x5a');
    // Three ways to fail: a sealed header whose body does not open, clear text that is not JSON,
    // and bytes that are not UTF-8.
    for (const std::string& content : {damaged_blob, std::string("not json"), std::string("\xff\xfe")}) {
        testing::DataDir dir;
        const auto path = dir.path / "group_keys_me.json";
        write_raw(path, content);
        auto store = load_group_key_store(dir.path, "me");
        EXPECT_TRUE(store.keys.empty());
        ASSERT_TRUE(store.notice);
        const Key32 key = random_array<32>();
        // The put must succeed under the original name, which is free again because loading moved
        // the old file away.
        ASSERT_TRUE(store.put("new", 1, key));

        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            if (entry.path() != path) kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(kept[0].filename().string().starts_with("group_keys_me.json.unreadable-")) << kept[0];
        // Compared raw, since the damaged blob cannot be read through the sealed-file layer; not
        // one byte of it may change.
        EXPECT_EQ(read_raw(kept[0]), content);
        EXPECT_NE(store.notice->find(kept[0].filename().string()), std::string::npos) << *store.notice;

        auto again = load_group_key_store(dir.path, "me");
        EXPECT_EQ(again.notice, std::nullopt);  // told once
        EXPECT_EQ(again.get("new"), (HeldGroupKey{1, key}));
    }
}

TEST(GroupKeyStore, AFailedSaveIsReportedAndTheKeyStaysInMemory) {
    testing::DataDir dir;
    auto store = load_group_key_store(dir.path, "me");
    // A folder under this name makes the save fail while loading and the rest of the folder work
    // as usual.
    std::filesystem::create_directory(dir.path / "group_keys_me.json.tmp");  // the writer's temporary file
    auto saved = store.put("c", 1, Key32{});
    EXPECT_FALSE(saved);
    EXPECT_TRUE(store.get("c"));
}

TEST(GroupKeyStore, AnIdThatCannotBeAFileNameKeepsKeysInMemoryOnly) {
    testing::DataDir dir;
    auto store = load_group_key_store(dir.path, "..");
    store.put("c", 1, Key32{});
    EXPECT_TRUE(store.get("c"));
    // Nothing at all may appear, neither a key file nor a leftover temporary one.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

}  // namespace
}  // namespace quorvane::crypto
