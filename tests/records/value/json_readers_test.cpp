/*
 * Checks how the readers pick a value out of parsed JSON when several keys are offered. Keys are
 * tried in the order given, values of an unfit type are passed over, and the tests settle what
 * ends the search, such as an empty string or a zero. Each test parses small literal documents
 * through one helper and compares results exactly, with no state shared between tests. Later tests
 * cover what is built on such lookups: timestamps, file URLs, error texts, MIME types and key
 * packages.
 */
#include "records/value/json_readers.hpp"

#include <gtest/gtest.h>

using namespace quorvane::api;
using nlohmann::json;

namespace {
// Malformed text makes the parser throw, so a mistyped literal fails its test instead of passing
// as an empty value.
json json_of(const char* text) { return json::parse(text); }
}  // namespace

TEST(JsonReaders, FirstStringStopsAtEmptyFirstStrSkipsIt) {
    auto v = json_of(R"({"a": "", "b": "x", "n": 5})");
    // The number under n is no string and is passed over; the empty a then ends this search, while
    // the next reader goes on to b.
    EXPECT_EQ(json_first_string(v, {"n", "a", "b"}), "");
    EXPECT_EQ(json_first_str(v, {"n", "a", "b"}), "x");
    EXPECT_EQ(json_first_string(v, {"missing"}), "");
    // Keys never act as array indexes: "0" finds nothing in an array.
    EXPECT_EQ(json_first_string(json_of(R"(["a"])"), {"0"}), "");
    EXPECT_EQ(value_get_string(v, "n"), "");
}

TEST(JsonReaders, PlainKeysAreNotPaths) {
    auto v = json_of(R"({"a": {"b": "nested"}, "a.b": "whole"})");
    EXPECT_EQ(json_first_string(v, {"a.b"}), "whole");
    // Only the path readers split a key at its dots, so the same "a.b" now walks from a into b.
    EXPECT_EQ(json_path_text(json_of(R"({"a": {"b": "nested"}})"), {"a.b"}), "nested");
}

TEST(JsonReaders, Numbers) {
    auto v = json_of(R"({"t": "12.5", "bad": "12x", "n": 3, "big": 18446744073709551615, "b": true})");
    // A boolean is no number and "12x" does not parse to its end, so the numeric text "12.5" is
    // the first fit, ahead of n.
    EXPECT_EQ(json_first_number(v, {"b", "bad", "t", "n"}), 12.5);
    // The strict reader takes no numeric text: it passes over "12.5" and gives 3.
    EXPECT_EQ(json_first_number_strict(v, {"t", "n"}), 3);
    // The largest unsigned 64-bit integer has no exact double; both sides round to the same one,
    // so exact comparison holds.
    EXPECT_EQ(json_first_number(v, {"big"}), 18446744073709551615.0);
    EXPECT_EQ(json_first_number(v, {"none"}), 0);
    EXPECT_EQ(json_first_number(json_of(R"({"p": "+2", "e": "1e3", "s": " 4"})"), {"p"}), 2);
    EXPECT_EQ(json_first_number(json_of(R"({"p": "+2", "e": "1e3", "s": " 4"})"), {"e"}), 1000);
    // Text may carry a leading plus or an exponent, but a leading space makes it unreadable and
    // leaves 0.
    EXPECT_EQ(json_first_number(json_of(R"({"p": "+2", "e": "1e3", "s": " 4"})"), {"s"}), 0);
}

// The two readers differ for small values: 5 stays 5 in the first but becomes 5000 in the second.
// Both leave 100000000000 alone as already milliseconds, and both leave negatives alone.
TEST(JsonReaders, TimesInSecondsBecomeMilliseconds) {
    struct Case {
        const char* body;
        double unix_ms, time_ms;
    } cases[] = {
        {R"({"t": 1700000000})", 1700000000000, 1700000000000},
        {R"({"t": 5})", 5, 5000},
        {R"({"t": 1000000000})", 1000000000, 1000000000000},  // strictly above 1e9 only
        {R"({"t": 100000000000})", 100000000000, 100000000000},
        {R"({"t": 1700000000.0005})", 1700000000001, 1700000000001},  // half away from zero
        {R"({"t": -5})", -5, -5},
        {R"({"t": "1700000000"})", 1700000000000, 1700000000000},
    };
    for (const auto& c : cases) {
        auto v = json_of(c.body);
        EXPECT_EQ(json_first_unix_time_ms(v, {"t"}), c.unix_ms) << c.body;
        EXPECT_EQ(json_first_time_ms(v, {"t"}), c.time_ms) << c.body;
    }
}

TEST(JsonReaders, PathText) {
    auto v = json_of(R"({"id": 42, "f": 1.5, "e": "", "o": {"x": "in"}, "b": true, "s": "s"})");
    EXPECT_EQ(json_path_text(v, {"id"}), "42");
    EXPECT_EQ(json_path_text(v, {"f"}), "1.5");
    EXPECT_EQ(json_path_text(v, {"b", "e", "s"}), "");  // empty string decides
    // A missing member and a step into a string both count as not found, so the search reaches the
    // third path.
    EXPECT_EQ(json_path_text(v, {"o.y", "o.x.z", "o.x"}), "in");
    EXPECT_EQ(json_path_text(v, {"s.x", "missing"}), "");
}

TEST(JsonReaders, PathNumberPassesOverUnparsedText) {
    auto v = json_of(R"({"a": "nope", "b": {"c": "7.5"}, "z": 0})");
    EXPECT_EQ(json_path_number(v, {"a", "b.c"}), 7.5);
    // A real zero is a find and ends the search; the 0 on the next line is the fallback when
    // nothing parses.
    EXPECT_EQ(json_path_number(v, {"z", "b.c"}), 0);
    EXPECT_EQ(json_path_number(v, {"a"}), 0);
}

TEST(JsonReaders, PathBool) {
    struct Case {
        const char* body;
        bool want;
    } cases[] = {
        {R"({"k": 1})", true},
        {R"({"k": 0})", false},
        {R"({"k": -3})", true},
        {R"({"k": 0.5, "l": true})", false},  // a float decides, false
        {R"({"k": 1.0, "l": true})", false},
        {R"({"k": 18446744073709551615, "l": true})", false},
        {R"({"k": "true", "l": true})", true},  // a text is skipped
        {R"({"k": "true"})", false},
        {R"({"k": null, "l": false, "m": true})", false},
        {R"({"a": {"k": true}})", false},
    };
    // Nonzero integers, negative ones included, are true. A float or an integer above the signed
    // 64-bit range still ends the search, as false, so the true under l is not reached; text and
    // null let it go on.
    for (const auto& c : cases) EXPECT_EQ(json_path_bool(json_of(c.body), {"k", "l", "m"}), c.want) << c.body;
    EXPECT_TRUE(json_path_bool(json_of(R"({"a": {"k": true}})"), {"a.k"}));
}

TEST(JsonReaders, Arrays) {
    auto obj = json_of(R"({"a": 1, "items": [1, 2], "data": [3]})");
    // The order of the keys decides, not the length: a holds a number, so data with its one item
    // comes before items.
    EXPECT_EQ(json_first_array(obj, {"a", "data", "items"}).size(), 1u);
    // A document that is itself an array is returned whole, whatever key was asked for.
    EXPECT_EQ(json_first_array(json_of("[7, 8, 9]"), {"items"}).size(), 3u);
    EXPECT_TRUE(json_first_array(obj, {"none"}).empty());
    EXPECT_EQ(json_first_array_clone(obj, {"items"}), (std::vector<json>{1, 2}));

    // json_array_at prefers the key over the value itself being an array.
    EXPECT_EQ(json_array_at(obj, "items").size(), 2u);
    EXPECT_EQ(json_array_at(json_of("[1]"), "items").size(), 1u);
    EXPECT_TRUE(json_array_at(obj, "a").empty());

    // The array under sessions wins over the one under data, and the text under items is passed
    // over.
    EXPECT_EQ(rest_list_items(json_of(R"({"data": [1], "items": "x", "sessions": [1, 2, 3]})")).size(), 3u);
    EXPECT_EQ(rest_list_items(json_of(R"({"data": [1], "items": "x"})")).size(), 1u);
    EXPECT_TRUE(rest_list_items(json_of("null")).empty());
}

TEST(JsonReaders, FavoriteFlag) {
    EXPECT_TRUE(json_favorite_flag(json_of(R"({"meta": {"favorite": true}, "favorite": false})")));
    EXPECT_FALSE(json_favorite_flag(json_of(R"({"meta": {}, "favorite": true})")));  // meta object wins
    EXPECT_TRUE(json_favorite_flag(json_of(R"({"meta": "x", "favorite": true})")));
    // Only a boolean counts here, unlike in json_path_bool, where the integer 1 is true.
    EXPECT_FALSE(json_favorite_flag(json_of(R"({"favorite": 1})")));
}

TEST(JsonReaders, TimestampFromTimeFieldsOrUlid) {
    struct Case {
        const char* body;
        double want;
    } cases[] = {
        {R"({"created_at": 1700000000.4})", 1700000000400},
        {R"({"sent_at": 1700000000000})", 1700000000000},
        {R"({"sent_at": "1700000000", "created_at": 5})", 1700000000000},
        {R"({"created_at_ms": 1700000000000, "id": "01J00CF73V0000000000000000"})", 1700000000000},
        {R"({"id": "01J00CF73VABCDEFGHJKMNPQRS"})", 1718000000123},  // ULID of a 2024 moment
        {R"({"id": "  01j00cf73vabc  "})", 1718000000123},           // either case, trimmed
        {R"({"sent_at": 0, "message_id": "01J00CF73V"})", 1718000000123},
        {R"({"id": "abc"})", 0},
        {R"({"id": "01J00CF7IV0000"})", 0},  // I is not a digit
        {R"({"id": "0000000000"})", 0},      // outside the plausible range
        {R"({"id": "ZZZZZZZZZZ"})", 0},
        {R"({})", 0},
        {R"("01J00CF73V")", 0},
    };
    // Time fields come before ids, and sent_at before created_at, but a zero time falls through to
    // the id. The first ten ULID characters are base-32 digits without I, L, O and U: 01J00CF73V
    // is 32^8 + 18*32^7 + 12*32^4 + 15*32^3 + 7*32^2 + 3*32 + 27 = 1718000000123.
    for (const auto& c : cases) EXPECT_EQ(json_timestamp_ms(json_of(c.body)), c.want) << c.body;
}

TEST(JsonReaders, FileUrlPrefersUrlKeys) {
    constexpr std::string_view file_url = "https://b";
    auto url = [&](const char* body) {
        // The first list names ready URLs, returned as they are; the second names paths to keys,
        // appended to the base after "/files/". An empty string in either yields nothing, so an
        // empty u1 still lets k1 decide.
        return rest_file_url(file_url, json_of(body), {"u1", "u2"}, {"k1", "o.k"});
    };
    EXPECT_EQ(url(R"({"u1": "", "k1": "key"})"), "https://b/files/key");
    EXPECT_EQ(url(R"({"u2": "http://x", "k1": "key"})"), "http://x");
    EXPECT_EQ(url(R"({"o": {"k": "deep"}})"), "https://b/files/deep");
    EXPECT_EQ(url(R"({"k1": ""})"), "");
}

TEST(JsonReaders, ReplyErrorText) {
    EXPECT_EQ(reply_error_text(R"({"error": " not trimmed "})"), " not trimmed ");
    // An error string is taken untouched, even empty; the fixed fallback is for an empty body.
    EXPECT_EQ(reply_error_text(R"({"error": ""})"), "");
    EXPECT_EQ(reply_error_text("  \n word \t"), "word");
    EXPECT_EQ(reply_error_text(""), "request failed");
    // An error that is no string leaves the whole body as the text, trimmed at both ends.
    EXPECT_EQ(reply_error_text(R"( {"error": 5} )"), R"({"error": 5})");
    // A byte that is not valid UTF-8 becomes the three bytes of U+FFFD.
    EXPECT_EQ(reply_error_text("bad \xff byte"), "bad \xEF\xBF\xBD byte");
}

TEST(JsonReaders, ImageMime) {
    struct Case {
        const char* name;
        const char* mime;
    } cases[] = {
        {"photo.JPG", "image/jpeg"}, {"a.jpeg", "image/jpeg"}, {"x.png", "image/png"},
        {"x.gif", "image/gif"},      {"x.WebP", "image/webp"}, {"a.tar.gz", "application/octet-stream"},
        {"png", "image/png"},        {"photo.", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    // The part after the last dot decides, in either case; a name without a dot is itself taken as
    // the extension, so "png" matches.
    for (const auto& c : cases) EXPECT_EQ(image_mime_for_name(c.name), c.mime) << c.name;
}

TEST(JsonReaders, NewestKeyPackage) {
    auto pkg = newest_key_package(json_of(R"({"packages": [
        {"epoch": 2, "sealed_key": "s2", "eph_public_key": "e2"},
        {"epoch": 5, "sealed_key": "", "eph_public_key": "e5"},
        {"epoch": 3, "sealedKey": "s3", "ephPublicKey": "e3"},
        {"epoch": 3, "sealed_key": "later", "eph_public_key": "tie"}]})"));
    // Epoch 5 is out because its sealed key is empty, which leaves 3 as the highest; of the two
    // with epoch 3 the first wins. Both spellings of the field names are read.
    EXPECT_EQ(pkg, (GroupKeyPackage{"s3", 3, "e3"}));

    // An empty first string ends the search, so the package is unusable.
    EXPECT_EQ(newest_key_package(json_of(R"([{"sealed_key": "", "sealedKey": "s", "eph_public_key": "e"}])")), std::nullopt);
    // An object without packages is taken as the package itself, and an epoch given as text counts
    // as 0.
    EXPECT_EQ(newest_key_package(json_of(R"({"epoch": "9", "sealed_key": "s", "eph_public_key": "e"})")),
              (GroupKeyPackage{"s", 0, "e"}));
    // An epoch too large for the integer is clamped to its maximum, since converting such a double
    // directly would be undefined behaviour.
    EXPECT_EQ(newest_key_package(json_of(R"({"epoch": 1e300, "sealed_key": "s", "eph_public_key": "e"})"))->epoch,
              std::numeric_limits<std::int64_t>::max());
    // Once packages is present but no array, the object around it is not tried as a package.
    EXPECT_EQ(newest_key_package(json_of(R"({"packages": {}, "sealed_key": "s", "eph_public_key": "e"})")), std::nullopt);
    EXPECT_EQ(newest_key_package(json_of("\"x\"")), std::nullopt);
}
