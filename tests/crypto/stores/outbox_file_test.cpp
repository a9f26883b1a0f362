#include <fstream>

#include <gtest/gtest.h>

#include "crypto/data_dir.hpp"
#include "crypto/stores/outbox_file.hpp"
#include "crypto/stores/protected_file.hpp"

namespace quorvane::crypto {
namespace {

std::string outbox_bytes(const std::filesystem::path& p) {
    auto bytes = read_file(p);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

TEST(OutboxFile, KeepsItsEntriesAndNeverReplacesAFileItCannotRead) {
    testing::DataDir dir;
    const std::vector<OutboxEntry> entries{{"out-1", "c-1", "u-bob", "hello", 1700000000000},
                                           {"out-2", "c-1", "u-bob", "second", 1700000000500}};
    ASSERT_TRUE(save_outbox(dir.path, "u-ann", entries));
    const auto loaded = load_outbox(dir.path, "u-ann");
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].text, "second");
    EXPECT_EQ(loaded[1].sent_at, 1700000000500);

    // Sealed under a key this user no longer opens: read as empty, and kept as it is.
    const auto file = dir.path / "outbox" / "u-bob.json";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "VKDP1" << std::string(40, '\x7f');
    const std::string before = outbox_bytes(file);
    EXPECT_TRUE(load_outbox(dir.path, "u-bob").empty());
    const auto saved = save_outbox(dir.path, "u-bob", entries);
    EXPECT_FALSE(saved);
    EXPECT_EQ(outbox_bytes(file), before);
}

}  // namespace
}  // namespace quorvane::crypto
