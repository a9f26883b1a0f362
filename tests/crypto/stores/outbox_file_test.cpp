#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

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

TEST(OutboxFile, KeepsItsEntries) {
    testing::DataDir dir;
    std::vector<OutboxEntry> entries{{"out-1", "c-1", "u-bob", "hello", 1700000000000},
                                     {"out-2", "c-1", "u-bob", "second", 1700000000500}};
    entries[1].seen_at = 1699999999000;
    entries[1].seen_mark = "0123456789abcdef";
    // A refusal stays with its entry: after a start it is still not sent again unasked.
    entries[0].refusal = "Your account is muted";
    ASSERT_TRUE(save_outbox(dir.path, "u-ann", entries));
    const auto loaded = load_outbox(dir.path, "u-ann");
    EXPECT_EQ(loaded.entries, entries);
    EXPECT_TRUE(loaded.notices.empty());
    // Nothing in it is for other users, also where an earlier version made the folder open.
    const auto folder = dir.path / "outbox";
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    ASSERT_TRUE(save_outbox(dir.path, "u-ann", entries));
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::ranges::sort(out);
    return out;
}

// A file that does not open (sealed under a key this user does not have now, or damaged) is set
// aside as it is, whether a start or a save meets it first, and a new outbox is begun; once a
// set-aside file opens (its key is back) its entries are in the outbox again, and it goes.
TEST(OutboxFile, SetsAsideAFileItCannotOpenAndTakesItsEntriesBackWhenItOpens) {
    testing::DataDir dir;
    const auto folder = dir.path / "outbox";
    const auto file = folder / "u-ann.json";
    const std::vector<OutboxEntry> entries{{"out-1", "c-1", "u-bob", "hello", 1700000000000}};
    const std::string sealed_elsewhere = std::string("VKDP1") + std::string(40, '\x7f');
    for (const bool load_first : {true, false}) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(file, std::ios::binary) << sealed_elsewhere;
        if (load_first) {
            const auto loaded = load_outbox(dir.path, "u-ann");
            EXPECT_TRUE(loaded.entries.empty());
            ASSERT_EQ(loaded.notices.size(), 1u);
            EXPECT_TRUE(loaded.notices[0].starts_with("Could not read u-ann.json: it was kept as u-ann.json.unreadable-"))
                << loaded.notices[0];
        }
        ASSERT_TRUE(save_outbox(dir.path, "u-ann", entries)) << load_first;
        EXPECT_EQ(load_outbox(dir.path, "u-ann").entries, entries) << load_first;
        const auto names = names_in(folder);
        ASSERT_EQ(names.size(), 2u) << load_first;
        EXPECT_EQ(names[0], "u-ann.json");
        EXPECT_TRUE(names[1].starts_with("u-ann.json.unreadable-")) << names[1];
        EXPECT_EQ(outbox_bytes(folder / names[1]), sealed_elsewhere);
    }

    // The set-aside file opens now: its entries come after the outbox's own, once each.
    std::vector<OutboxEntry> earlier{{"out-0", "c-2", "u-cy", "from before", 1690000000000}, entries[0]};
    const auto aside = folder / "u-ann.json.unreadable-20260101T000000Z";
    std::filesystem::remove(aside);
    for (const auto& name : names_in(folder))
        if (name.starts_with("u-ann.json.unreadable-")) std::filesystem::remove(folder / name);
    ASSERT_TRUE(save_outbox(dir.path, "u-ann", earlier));
    std::filesystem::rename(file, aside);
    ASSERT_TRUE(save_outbox(dir.path, "u-ann", entries));
    const auto loaded = load_outbox(dir.path, "u-ann");
    EXPECT_EQ(loaded.entries, (std::vector<OutboxEntry>{entries[0], earlier[0]}));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"u-ann.json"});
    EXPECT_EQ(load_outbox(dir.path, "u-ann").entries, loaded.entries);
}

// The outbox's bound: entries, and the bytes of texts and attachments together.
TEST(OutboxFile, HasRoomUpToItsBound) {
    const auto with = [](std::size_t count, std::size_t attachment_bytes) {
        std::vector<OutboxEntry> out;
        for (std::size_t i = 0; i < count; ++i) {
            out.push_back({"out-" + std::to_string(i), "c-1", "u-bob", "hi", 1});
            if (attachment_bytes) out.back().attachment = std::make_shared<const Bytes>(attachment_bytes);
        }
        return out;
    };
    struct Case {
        std::size_t entries, attachment_each, adding_text, adding_attachment;
        bool room;
    };
    constexpr std::size_t mb = 1024 * 1024;
    for (const auto& c : std::initializer_list<Case>{
             {0, 0, 5, 0, true},
             {outbox_entry_limit - 1, 0, 5, 0, true},
             {outbox_entry_limit, 0, 5, 0, false},
             // Nine entries of "hi" and 5 MB: 45 MB and 18 bytes held.
             {9, 5 * mb, 0, 5 * mb - 18, true},
             {9, 5 * mb, 0, 5 * mb - 17, false},
             {9, 5 * mb, 1, 5 * mb - 18, false},
             {0, 0, 0, outbox_byte_limit + 1, false},
         }) {
        const auto held = with(c.entries, c.attachment_each);
        EXPECT_EQ(outbox_has_room(held, c.adding_text, c.adding_attachment), c.room)
            << c.entries << " entries of " << c.attachment_each << " bytes, adding " << c.adding_text << " + "
            << c.adding_attachment;
    }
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
    const auto loaded = load_outbox(dir.path, "u-ann").entries;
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
    const auto kept = load_outbox(dir.path, "u-ann").entries;
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, "out-2");
}

}  // namespace
}  // namespace quorvane::crypto
