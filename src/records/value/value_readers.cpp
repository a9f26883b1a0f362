#include "records/value/value_readers.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "records/value/convex_parse.hpp"

namespace quorvane::api {

namespace {

// Converts after the range checks, so the cast itself is always defined. `lo` and `hi` are
// exact powers of two (or zero), hence exactly representable as doubles.
template <class Int>
Int clamp_to(double d, double lo_bound, double hi_bound_exclusive) {
    if (std::isnan(d)) return 0;
    if (d >= hi_bound_exclusive) return std::numeric_limits<Int>::max();
    if (d <= lo_bound) return std::numeric_limits<Int>::min();
    return static_cast<Int>(d);
}

}  // namespace

const BackendValue* value_field(const BackendObject& obj, std::string_view key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &it->second;
}

std::int64_t saturating_i64(double d) { return clamp_to<std::int64_t>(d, -0x1p63, 0x1p63); }

std::int32_t clamp_i32(double d) { return clamp_to<std::int32_t>(d, -0x1p31, 0x1p31); }

std::uint32_t clamp_u32(double d) { return clamp_to<std::uint32_t>(d, 0.0, 0x1p32); }

std::uint64_t saturating_u64(double d) { return clamp_to<std::uint64_t>(d, 0.0, 0x1p64); }

double round_half_away(double d) { return std::round(d); }

std::optional<double> parse_float(std::string_view s) {
    // from_chars refuses a leading plus that other float readers take.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return out;
}

std::string value_text(const BackendObject& obj, std::string_view key, std::string_view fallback) {
    const auto* v = value_field(obj, key);
    const auto* s = v ? v->as_string() : nullptr;
    if (s && !s->empty()) return *s;
    return std::string(fallback);
}

bool value_flag_strict(const BackendObject& obj, std::string_view key, bool fallback) {
    const auto* v = value_field(obj, key);
    const auto* b = v ? v->as_bool() : nullptr;
    return b ? *b : fallback;
}

bool value_flag_lenient(const BackendObject& obj, std::string_view key, bool fallback) {
    const auto* v = value_field(obj, key);
    if (!v) return fallback;
    const auto* b = v->as_bool();
    return b ? *b : true;
}

std::int64_t value_i64(const BackendObject& obj, std::string_view key) {
    const auto* v = value_field(obj, key);
    if (!v) return 0;
    if (const auto* i = v->as_int64()) return *i;
    if (const auto* f = v->as_float64()) return saturating_i64(*f);
    return 0;
}

std::uint32_t value_count(const BackendObject& obj, std::string_view key) {
    const auto* v = value_field(obj, key);
    if (!v) return 0;
    if (const auto* i = v->as_int64()) return clamp_u32(static_cast<double>(*i));
    if (const auto* f = v->as_float64()) return clamp_u32(*f);
    return 0;
}

std::vector<std::string> value_text_list(const BackendObject& obj, std::string_view key) {
    const auto* v = value_field(obj, key);
    const auto* a = v ? v->as_array() : nullptr;
    return a ? value_string_items(*a) : std::vector<std::string>{};
}

std::vector<std::string> value_string_items(const BackendArray& items) {
    std::vector<std::string> out;
    for (const auto& item : items)
        if (const auto* s = item.as_string()) out.push_back(*s);
    return out;
}

std::optional<double> value_get_number(const BackendObject& obj, std::string_view key) {
    const auto* v = value_field(obj, key);
    if (!v) return std::nullopt;
    if (const auto* i = v->as_int64()) return static_cast<double>(*i);
    if (const auto* f = v->as_float64()) return *f;
    if (const auto* s = v->as_string()) return parse_float(*s);
    return std::nullopt;
}

std::vector<BackendObject> collect_object_items(BackendArray items) {
    std::vector<BackendObject> out;
    out.reserve(items.size());
    for (auto& item : items)
        if (auto* o = item.as_object()) out.push_back(std::move(*o));
    return out;
}

std::vector<BackendObject> value_array_items(BackendReply reply) {
    if (reply.kind != BackendReply::Kind::Value) return {};
    auto* a = reply.value.as_array();
    return a ? collect_object_items(std::move(*a)) : std::vector<BackendObject>{};
}

std::expected<BackendObject, std::string> reply_object(BackendReply reply, ErrorCleaning cleaning,
                                                       std::string_view not_object) {
    auto error = [&](std::string text) {
        return std::unexpected(cleaning == ErrorCleaning::Cleaned ? convex_parse::clean_error(text)
                                                                  : std::move(text));
    };
    switch (reply.kind) {
        case BackendReply::Kind::ErrorMessage: return error(std::move(reply.message));
        case BackendReply::Kind::ErrorData: return error(debug_string(reply.value));
        case BackendReply::Kind::Value: break;
    }
    if (auto* o = reply.value.as_object()) return std::move(*o);
    return std::unexpected(std::string(not_object));
}

}  // namespace quorvane::api
