// The record beside the account's key of when the account's published key was not this
// installation's: its file, what a key made here starts it with, and which sent times it answers.
#include <gtest/gtest.h>

#include "crypto/base64.hpp"
#include "crypto/data_dir.hpp"
#include "crypto/stores/identity_file.hpp"
#include "crypto/stores/key_publication.hpp"
#include "crypto/stores/protected_file.hpp"

namespace quorvane::crypto {
namespace {

const std::string key = base64_encode(Key32{1, 2, 3});
const std::string other_key = base64_encode(Key32{4, 5, 6});

void write_plain(const std::filesystem::path& p, std::string_view content) { ASSERT_TRUE(write_file_atomic(p, content)); }

// Every field goes to disk and comes back, and a record written before a field existed, or
// without the times a key made before records never has, still reads.
TEST(KeyPublicationFile, RoundTripsAndReadsRecordsWithoutTheTimes) {
    testing::DataDir dir;
    const KeyPublication full{key, 100, 2'000, {{3'000, 4'000}, {5'000, std::nullopt}}};
    ASSERT_TRUE(save_key_publication(dir.path, "u1", full));
    EXPECT_EQ(key_publication_path(dir.path, "u1").filename(), "tessaloy_u1.publication.json");
    EXPECT_EQ(load_key_publication(dir.path, "u1", key), full);

    const struct {
        const char* name;
        std::string content;
        KeyPublication read;
    } cases[] = {
        {"only the key", R"({"public_key": ")" + key + R"("})", {key, {}, {}, {}}},
        {"made, not published yet", R"({"public_key": ")" + key + R"(", "made_at": 100, "elsewhere": []})",
         {key, 100, {}, {}}},
        {"a key older than records, once elsewhere",
         R"({"public_key": ")" + key + R"(", "elsewhere": [{"from": 7, "until": 9}, {"from": 12}]})",
         {key, {}, {}, {{7, 9}, {12, std::nullopt}}}},
        {"a record of another key", R"({"public_key": ")" + other_key + R"(", "made_at": 1, "first_published_at": 2})",
         {key, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        write_plain(key_publication_path(dir.path, "u1"), c.content);
        StoreNotices notices;
        EXPECT_EQ(load_key_publication(dir.path, "u1", key, &notices), c.read) << c.name;
        EXPECT_TRUE(notices.empty()) << c.name;
    }

    // No file at all: the key knows nothing, as one made before records were kept.
    testing::DataDir empty;
    EXPECT_EQ(load_key_publication(empty.path, "u1", key), (KeyPublication{key, {}, {}, {}}));
}

// A file that does not hold a record is kept aside and reads as knowing nothing; the next note
// starts a new one.
TEST(KeyPublicationFile, ADamagedFileIsKeptAsideAndStartedAgain) {
    for (const std::string& content : {std::string("{"), R"({"public_key": ")" + key + R"(", "made_at": "soon"})",
                                      R"({"public_key": ")" + key + R"(", "elsewhere": [{"until": 3}]})"}) {
        testing::DataDir dir;
        const auto path = key_publication_path(dir.path, "u1");
        write_plain(path, content);
        StoreNotices notices;
        EXPECT_EQ(load_key_publication(dir.path, "u1", key, &notices), (KeyPublication{key, {}, {}, {}})) << content;
        ASSERT_EQ(notices.size(), 1u) << content;
        EXPECT_NE(notices[0].find("it was kept as tessaloy_u1.publication.json.unreadable-"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_TRUE(note_key_publication(dir.path, "u1", key, {KeyNote::Kind::Elsewhere, 5}));
        EXPECT_EQ(load_key_publication(dir.path, "u1", key), (KeyPublication{key, {}, {}, {{5, std::nullopt}}}));
    }
}

// A key made here starts its record; a key file that was there before (made before records were
// kept) starts none, and loading the key again never rewrites the record.
TEST(KeyPublicationFile, AKeyMadeHereStartsItsRecord) {
    testing::DataDir dir;
    auto made = load_or_create_identity(dir.path, "u1");
    ASSERT_TRUE(made) << made.error();
    const auto record = load_key_publication(dir.path, "u1", made->public_b64);
    EXPECT_EQ(record.public_key, made->public_b64);
    EXPECT_TRUE(record.made_at);
    EXPECT_FALSE(record.first_published_at);
    ASSERT_TRUE(note_key_publication(dir.path, "u1", made->public_b64, {KeyNote::Kind::Published, 9}));
    ASSERT_TRUE(load_or_create_identity(dir.path, "u1"));
    EXPECT_EQ(load_key_publication(dir.path, "u1", made->public_b64).first_published_at, 9);

    testing::DataDir old;
    write_plain(identity_file_path(old.path, "u1"), key + "\n" + base64_encode(Key32{9, 8, 7}) + "\n");
    ASSERT_TRUE(load_or_create_identity(old.path, "u1"));
    EXPECT_FALSE(std::filesystem::exists(key_publication_path(old.path, "u1")));
}

// The notes the state sends, one after the other, and which sent times the record then says
// were sealed for another key. Times are ms; a publication's time is when its call went out.
TEST(KeyPublicationRecord, NotesAndTheTimesTheyAnswer) {
    using K = KeyNote::Kind;
    const struct {
        const char* name;
        std::optional<std::int64_t> made_at;
        std::vector<KeyNote> notes;
        std::vector<std::int64_t> elsewhere, here;
    } cases[] = {
        {"made, not published yet", 100, {}, {50, 100, 900'000}, {}},
        {"made and published at 2000", 100, {{K::Published, 2'000}}, {50, 1'999}, {2'000, 9'000}},
        {"published again later: the first stays", 100, {{K::Published, 2'000}, {K::Published, 6'000}}, {1'999},
         {2'000, 5'000}},
        {"a key older than records never takes a first publication", std::nullopt, {{K::Published, 2'000}}, {},
         {50, 1'999, 2'000}},
        {"elsewhere from 3000 until published at 5000", 100,
         {{K::Published, 2'000}, {K::Elsewhere, 3'000}, {K::Elsewhere, 3'500}, {K::Published, 5'000}},
         {1'000, 3'000, 4'999}, {2'500, 5'000, 7'000}},
        {"elsewhere still, after a restart", std::nullopt, {{K::Elsewhere, 3'000}}, {3'000, 900'000}, {2'999}},
        {"elsewhere twice", std::nullopt,
         {{K::Elsewhere, 3'000}, {K::Published, 4'000}, {K::Elsewhere, 6'000}, {K::Published, 7'000}},
         {3'000, 6'500}, {2'000, 4'000, 5'000, 7'000}},
    };
    for (const auto& c : cases) {
        KeyPublication record{key, c.made_at, {}, {}};
        for (const auto& note : c.notes) apply_key_note(record, note);
        for (const auto t : c.elsewhere) EXPECT_TRUE(sent_for_another_key(record, t)) << c.name << " at " << t;
        for (const auto t : c.here) EXPECT_FALSE(sent_for_another_key(record, t)) << c.name << " at " << t;
    }
}

// A note that changes nothing writes nothing: an open span is not moved by a later sight of the
// other key, and a key older than records publishing again has nothing to close.
TEST(KeyPublicationRecord, ANoteThatChangesNothingWritesNothing) {
    testing::DataDir dir;
    ASSERT_TRUE(note_key_publication(dir.path, "u1", key, {KeyNote::Kind::Published, 1}));
    EXPECT_FALSE(std::filesystem::exists(key_publication_path(dir.path, "u1")));
    ASSERT_TRUE(note_key_publication(dir.path, "u1", key, {KeyNote::Kind::Elsewhere, 3}));
    const auto path = key_publication_path(dir.path, "u1");
    const auto written = read_file(path);
    ASSERT_TRUE(note_key_publication(dir.path, "u1", key, {KeyNote::Kind::Elsewhere, 8}));
    EXPECT_EQ(read_file(path), written);
    EXPECT_EQ(load_key_publication(dir.path, "u1", key).elsewhere, (std::vector<ElsewhereSpan>{{3, std::nullopt}}));
}

}  // namespace
}  // namespace quorvane::crypto
