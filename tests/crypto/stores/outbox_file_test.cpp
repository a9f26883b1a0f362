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

// A photo or voice note waits with its caption: its bytes and type come back as they went, and
// an entry whose bytes no longer read is left out rather than sent as its caption alone.
TEST(OutboxFile, KeepsAPhotoWithItsEntry) {
    testing::DataDir dir;
    Bytes photo(300'000);
    for (std::size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<std::uint8_t>(i * 7);
    OutboxEntry with_photo{"out-1", "c-1", "u-bob", "look", 1700000000000};
    with_photo.attachment = std::make_shared<const Bytes>(photo);
    with_photo.attachment_mime = "image/png";
    const OutboxEntry text{"out-2", "c-1", "u-bob", "and this", 1700000000500};
    ASSERT_TRUE(save_outbox(dir.path, "u-ann", {with_photo, text}));
    const auto loaded = load_outbox(dir.path, "u-ann");
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], with_photo);
    ASSERT_TRUE(loaded[0].attachment);
    EXPECT_EQ(*loaded[0].attachment, photo);
    EXPECT_EQ(loaded[0].attachment_mime, "image/png");
    EXPECT_EQ(loaded[1], text);
    EXPECT_FALSE(loaded[1].attachment);

    const std::string damaged = R"([{"id":"out-1","conversation_id":"c-1","peer_user_id":"u-bob","text":"look",)"
                                R"("sent_at":1,"attachment":"not base64!","attachment_mime":"image/png"},)"
                                R"({"id":"out-2","conversation_id":"c-1","peer_user_id":"u-bob","text":"t","sent_at":2}])";
    ASSERT_TRUE(write_protected_file(dir.path / "outbox" / "u-ann.json",
                                     std::span(reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size())));
    const auto kept = load_outbox(dir.path, "u-ann");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, "out-2");
}

}  // namespace
}  // namespace quorvane::crypto
