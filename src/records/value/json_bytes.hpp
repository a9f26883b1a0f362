#pragma once
// The bytes a pass over JSON text stops at inside a string, found eight at a time: most of a
// reply's text is plain ASCII between them, and a string is a few bytes long as a rule, so one
// word read usually finds its end.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quorvane::api::json_bytes {

inline constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;

//! The eight bytes at `p`, the first of them lowest.
inline std::uint64_t word_at(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

//! The high bit of each zero byte of `v`. Bytes above the lowest zero one may be flagged
//! wrongly (a borrow), the lowest flagged one never is: only the first match is read from it.
inline std::uint64_t zero_bytes(std::uint64_t v) { return (v - ones) & ~v & highs; }

//! The high bit of each byte that is a quote (the first one exact).
inline std::uint64_t quotes(std::uint64_t w) { return zero_bytes(w ^ (ones * '"')); }

//! The high bit of each byte that is a quote or a backslash (the first one exact).
inline std::uint64_t quote_or_backslash(std::uint64_t w) { return quotes(w) | zero_bytes(w ^ (ones * '\\')); }

//! The high bit of each byte that is no plain string byte: a control character, a byte of 0x80
//! or more, the quote or the backslash (the first one exact: a byte below 0x20 borrows only
//! from the bytes above it).
inline std::uint64_t not_plain(std::uint64_t w) {
    const std::uint64_t below_space = (w - ones * 0x20) & ~w & highs;
    return (w & highs) | below_space | quote_or_backslash(w);
}

//! The index of the byte whose high bit is the lowest set in `mask` (not 0).
inline std::size_t first_flagged(std::uint64_t mask) { return static_cast<std::size_t>(std::countr_zero(mask)) / 8; }

//! The offset of the first quote or backslash of `text` from `at`; text.size() when none.
inline std::size_t find_quote_or_backslash(std::string_view text, std::size_t at) {
    for (; text.size() - at >= 8; at += 8)
        if (const std::uint64_t m = quote_or_backslash(word_at(text.data() + at))) return at + first_flagged(m);
    while (at < text.size() && text[at] != '"' && text[at] != '\\') ++at;
    return at;
}

//! The offset of the first byte of `text` from `at` that is no plain string byte (printable
//! ASCII but the quote and the backslash); text.size() when none.
inline std::size_t plain_run_end(std::string_view text, std::size_t at) {
    for (; text.size() - at >= 8; at += 8)
        if (const std::uint64_t m = not_plain(word_at(text.data() + at))) return at + first_flagged(m);
    for (; at < text.size(); ++at) {
        const auto b = static_cast<unsigned char>(text[at]);
        if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
    }
    return at;
}

}  // namespace quorvane::api::json_bytes
