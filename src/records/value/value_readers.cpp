/*
 * Reads single fields of backend objects and converts their numbers without an undefined cast. The
 * field readers look the key up through value_field, ask the value for the kind they want and fall
 * back when it is not there. Doubles on their way to an integer type go through clamp_to, and
 * parse_float checks the grammar itself before strtod sees the text. value_array_items and
 * reply_object take a whole reply by value and move its contents out.
 */
#include "records/value/value_readers.hpp"

#include <locale.h>  // newlocale, LC_ALL_MASK
#include <stdlib.h>  // strtod_l

#include <string>
#include <cmath>
#include <limits>

#include "records/value/convex_parse.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

// Converts after the range checks, so the cast itself is always defined. `lo` and `hi` are
// exact powers of two (or zero), hence exactly representable as doubles.
template <class Int>
Int clamp_to(double d, double lo_bound, double hi_bound_exclusive) {
    // NaN compares false with both bounds, so without this line it would reach the cast, which is
    // undefined for it.
    if (std::isnan(d)) return 0;
    // The bound is one past the maximum because 2^63 - 1 has no exact double. With >=, an input of
    // exactly 2^63 gives the maximum and is never cast.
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

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t digits_at(std::string_view s, std::size_t at) {
    std::size_t end = at;
    while (end < s.size() && is_digit(s[end])) ++end;
    return end - at;
}

// Numbers read as in the "C" locale whatever the process locale is. strtod rather than
// from_chars: libc++ 16, which the fuzz targets build on, has no from_chars for double.
double c_strtod(std::string_view number) {
    // Created on the first call and kept for the life of the process; the language initialises it
    // once even when several threads arrive together.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod_l needs a terminating zero, which a string_view does not promise.
    const std::string text(number);
    return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace

std::optional<double> parse_float(std::string_view s) {
    // Sign? ("inf" | "infinity" | "nan" | Number), letters in any case, where
    // Number = (Digit+ | Digit+ "." Digit* | Digit* "." Digit+) (("e" | "E") Sign? Digit+)?
    const bool negative = !s.empty() && s[0] == '-';
    // Only one sign comes off: "--1" leaves "-1", which starts with no digit and is refused below.
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    const double sign = negative ? -1.0 : 1.0;
    const auto word = text::ascii_lower(s);
    if (word == "inf" || word == "infinity") return sign * std::numeric_limits<double>::infinity();
    if (word == "nan") return std::numeric_limits<double>::quiet_NaN();

    const std::size_t whole = digits_at(s, 0);
    std::size_t at = whole;
    std::size_t fraction = 0;
    if (at < s.size() && s[at] == '.') {
        fraction = digits_at(s, at + 1);
        at += 1 + fraction;
    }
    // Refuses "", "." and ".e5", which have no digit on either side of the point.
    if (whole + fraction == 0) return std::nullopt;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        std::size_t exp_at = at + 1;
        if (exp_at < s.size() && (s[exp_at] == '+' || s[exp_at] == '-')) ++exp_at;
        const std::size_t exp_digits = digits_at(s, exp_at);
        // An exponent needs digits of its own, so "1e" and "1e+" are refused instead of being read
        // as 1.
        if (exp_digits == 0) return std::nullopt;
        at = exp_at + exp_digits;
    }
    // "12.5e-3" gives whole 2, fraction 1 and at 4, then one exponent digit brings at to 7, the
    // size. "0x10", which strtod would take as hexadecimal, stops at 1 and is refused.
    if (at != s.size()) return std::nullopt;

    // The text is a number now, read rounded to the nearest double: beyond the range of a double
    // that is infinity, beneath it zero.
    const double out = c_strtod(s);
    // Multiplying by the sign at the end also keeps the sign of zero: "-0" gives -0.0.
    return sign * out;
}

std::string value_text(const BackendObject& obj, std::string_view key, std::string_view fallback) {
    const auto* v = value_field(obj, key);
    const auto* s = v ? v->as_string() : nullptr;
    if (s && !s->empty()) return *s;
    return std::string(fallback);
}

std::string value_text_within(const BackendObject& obj, std::string_view key, std::size_t limit,
                              std::string_view fallback) {
    const auto* v = value_field(obj, key);
    const auto* s = v ? v->as_string() : nullptr;
    if (s && !s->empty()) return std::string(text::first_scalars(*s, limit));
    // The limit applies to the stored text only; a fallback comes back in full.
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
    // The conversion to double is exact for every value that fits in 32 bits; it can round only
    // beyond 2^53, where the result is clamped anyway.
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
    // An Int64 beyond 2^53 in magnitude may come out as a neighbouring double.
    if (const auto* i = v->as_int64()) return static_cast<double>(*i);
    if (const auto* f = v->as_float64()) return *f;
    if (const auto* s = v->as_string()) return parse_float(*s);
    return std::nullopt;
}

std::vector<BackendObject> collect_object_items(BackendArray items) {
    std::vector<BackendObject> out;
    out.reserve(items.size());
    // The array belongs to this function, so each object is moved out of it and not copied.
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
    // Only a Value gets here, since both error kinds have returned from the switch.
    if (auto* o = reply.value.as_object()) return std::move(*o);
    return std::unexpected(std::string(not_object));
}

}  // namespace quorvane::api
