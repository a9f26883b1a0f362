#include <gtest/gtest.h>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/data_dir.hpp"

namespace quorvane::crypto {
namespace {

TEST(GroupKeyStore, PutReplacesAndSurvivesARestart) {
    testing::DataDir dir;
    auto store = load_group_key_store(dir.path, "me");
    EXPECT_TRUE(store.keys.empty());
    const Key32 k1 = random_array<32>(), k2 = random_array<32>();
    store.put("c1", 1, k1);
    store.put("c2", 4, k1);
    store.put("c1", 3, k2);
    EXPECT_EQ(store.get("c1"), (HeldGroupKey{3, k2}));
    EXPECT_EQ(store.get("nope"), std::nullopt);
    EXPECT_EQ(load_group_key_store(dir.path, "me"), store);
    auto text = read_protected_file(dir.path / "group_keys_me.json");
    EXPECT_EQ(as_text(*text).find(' '), std::string::npos);  // compact
}

TEST(GroupKeyStore, BadEntriesAreDroppedAndBadFilesReadEmpty) {
    testing::DataDir dir;
    const auto path = dir.path / "group_keys_me.json";
    const std::string good = base64_encode(Key32{});
    const std::string short_key = base64_encode(Bytes(31, 0));
    ASSERT_TRUE(write_protected_file(path, as_bytes(R"({"a":{"epoch":1,"key_b64":")" + good + R"("},"b":{"epoch":2,"key_b64":")" +
                                                    short_key + R"("},"c":{"epoch":3,"key_b64":")" + good + R"(","x":0}})")));
    auto store = load_group_key_store(dir.path, "me");
    EXPECT_EQ(store.keys.size(), 2u);
    EXPECT_TRUE(store.get("a") && store.get("c"));

    for (std::string_view bad : {"not json", R"({"a":{"epoch":4294967296,"key_b64":"x"}})",
                                 R"({"a":{"key_b64":"x"}})", R"({"a":{"epoch":1,"epoch":1,"key_b64":"x"}})"}) {
        ASSERT_TRUE(write_protected_file(path, as_bytes(bad)));
        EXPECT_TRUE(load_group_key_store(dir.path, "me").keys.empty()) << bad;
    }
    auto fresh = load_group_key_store(dir.path, "me");
    fresh.put("new", 1, Key32{});
    EXPECT_EQ(load_group_key_store(dir.path, "me").keys.size(), 1u);
}

TEST(GroupKeyStore, AnIdThatCannotBeAFileNameKeepsKeysInMemoryOnly) {
    testing::DataDir dir;
    auto store = load_group_key_store(dir.path, "..");
    store.put("c", 1, Key32{});
    EXPECT_TRUE(store.get("c"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

}  // namespace
}  // namespace quorvane::crypto
