/*
 * Supplies the "comes before" tests for sorting servers, channels, categories, roles and names.
 * Each compares its keys in turn and moves on only at a tie, and equal items answer false both
 * ways, as standard sorting requires. App-side objects and raw REST items have separate key
 * readers, but texts end in the same byte comparison.
 */
#include "records/rules/sort_orders.hpp"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstring>

#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

// Three-way byte compare; std::string_view's own compare is avoided on purpose so that the
// order never depends on whether plain char is signed. memcmp compares bytes as unsigned char.
std::strong_ordering text_order(std::string_view a, std::string_view b) {
    // When the shared part is equal the shorter text goes first, so "ab" precedes "abc".
    const std::size_t common = std::min(a.size(), b.size());
    // An empty view may carry a null pointer, which memcmp must not be given even for zero bytes.
    if (const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common); c != 0) return c <=> 0;
    return a.size() <=> b.size();
}

// A missing key or a value that isn't a boolean counts as false.
bool flag_key(const BackendValue& v, std::string_view key) {
    const auto* found = v.find(key);
    const bool* b = found ? found->as_bool() : nullptr;
    return b && *b;
}

std::string_view text_key(const BackendValue& v, std::string_view key) {
    const auto* found = v.find(key);
    const std::string* s = found ? found->as_string() : nullptr;
    return s ? std::string_view(*s) : std::string_view();
}

// Only the integer part of a position is compared, so 1.2 and 1.7 tie.
std::int64_t position_key(const BackendValue& v) {
    const auto* found = v.find("position");
    if (!found) return 0;
    // Integers go through double like the fractional ones, so very large neighbours beyond 2^53
    // can tie and be ordered by name.
    if (const auto* i = found->as_int64()) return saturating_i64(static_cast<double>(*i));
    if (const auto* d = found->as_float64()) return saturating_i64(*d);
    return 0;
}

std::int64_t rest_position_key(const RestValue& v) {
    return saturating_i64(json_first_number(v, {"position"}));
}

std::string_view rest_name_key(const RestValue& v) {
    if (!v.is_object()) return {};
    auto it = v.find("name");
    if (it == v.end() || !it->is_string()) return {};
    return it->get_ref<const std::string&>();
}

bool is_voice(const BackendValue& v) { return text_key(v, "channelType") == "voice"; }

}  // namespace

bool text_before(std::string_view a, std::string_view b) { return text_order(a, b) < 0; }

bool server_before(const BackendValue& a, const BackendValue& b) {
    return text_before(text_key(a, "name"), text_key(b, "name"));
}

// Announcement channels lead, voice channels trail, and position counts only within such a group:
// a voice channel at position 0 still comes after a text channel at position 9.
bool channel_before(const BackendValue& a, const BackendValue& b) {
    const bool ann_a = flag_key(a, "isAnnouncement"), ann_b = flag_key(b, "isAnnouncement");
    if (ann_a != ann_b) return ann_a;
    const bool voice_a = is_voice(a), voice_b = is_voice(b);
    // The kinds differ here, so `a` goes first exactly when `b` is the voice channel.
    if (voice_a != voice_b) return voice_b;
    const auto pos_a = position_key(a), pos_b = position_key(b);
    if (pos_a != pos_b) return pos_a < pos_b;
    return text_before(text_key(a, "name"), text_key(b, "name"));
}

bool category_before(const BackendValue& a, const BackendValue& b) {
    const auto pos_a = position_key(a), pos_b = position_key(b);
    if (pos_a != pos_b) return pos_a < pos_b;
    return text_before(text_key(a, "name"), text_key(b, "name"));
}

bool role_before(const BackendValue& a, const BackendValue& b) {
    const auto pos_a = position_key(a), pos_b = position_key(b);
    // Reversed against channels and categories: a role at position 5 is listed before one at 2.
    // Names at the same position still ascend.
    if (pos_a != pos_b) return pos_a > pos_b;
    return text_before(text_key(a, "name"), text_key(b, "name"));
}

// The order of category_before, applied to items that have not been reshaped yet.
bool rest_position_before(const RestValue& a, const RestValue& b) {
    const auto pos_a = rest_position_key(a), pos_b = rest_position_key(b);
    if (pos_a != pos_b) return pos_a < pos_b;
    return text_before(rest_name_key(a), rest_name_key(b));
}

// Bytewise, "Bob" would precede "adam"; lowercased, "adam" comes first. "Ann" and "ann" tie.
bool lowercase_before(std::string_view a, std::string_view b) {
    return text_before(text::to_lower(a), text::to_lower(b));
}

// Puts longer names first, so a name comes ahead of any shorter one it begins with. Length is in
// Unicode scalars rather than bytes, and only the pair's first text counts; equal lengths tie, so
// their order depends on the sort used.
bool longer_name_before(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) {
    return text::scalar_count(a.first) > text::scalar_count(b.first);
}

}  // namespace quorvane::api
