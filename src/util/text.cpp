/*
 * Decodes, encodes, trims, counts and lower-cases UTF-8 with the help of ICU. Forward reading goes
 * through one decoder that moves a position along and gives U+FFFD for malformed bytes, so
 * counting, cutting and repairing agree on where characters begin. Lower-casing anything beyond
 * ASCII makes a round trip through UTF-16, the form ICU's case mapping takes. Pure ASCII has
 * shortcuts that skip the decoder.
 */
#include "util/text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>


namespace quorvane::text {

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

// `pos` must be below the size, since the macro reads a byte before it checks the end. It moves on
// by at least one byte even on malformed input, which is what lets the callers' loops end.
char32_t next_scalar(std::string_view s, std::size_t& pos) {
    int32_t i = static_cast<int32_t>(pos);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
    pos = static_cast<std::size_t>(i);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

std::string_view trim_start(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        // Decodes from a copy of the position, so the first character that isn't white space stays
        // in the result.
        std::size_t next = pos;
        if (!is_white_space(next_scalar(s, next))) break;
        pos = next;
    }
    return s.substr(pos);
}

std::string_view trim_end(std::string_view s) {
    int32_t end = static_cast<int32_t>(s.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    while (end > 0) {
        int32_t i = end;
        UChar32 c = 0;
        U8_PREV(bytes, 0, i, c);
        // A malformed sequence gives a negative value and stops the trimming, so broken bytes at
        // the end are kept.
        if (c < 0 || !is_white_space(static_cast<char32_t>(c))) break;
        end = i;
    }
    return s.substr(0, static_cast<std::size_t>(end));
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // The lead byte tells the length and each later byte carries six bits. U+00E9 gives 0xC0 |
        // 3 and 0x80 | 0x29, the bytes C3 A9. No branch checks that `c` is a valid scalar.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

namespace {

std::u16string to_utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        char32_t c = next_scalar(s, pos);
        // Characters above U+FFFF take a surrogate pair in UTF-16: U+1F600 becomes D83D DE00.
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string from_utf16(const std::u16string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        UChar32 c = 0;
        U16_NEXT(s.data(), i, s.size(), c);
        append_utf8(out, static_cast<char32_t>(c));
    }
    return out;
}

std::u16string lower16(const std::u16string& in) {
    // The spare units leave room for text that grows when lower-cased, so the second call is
    // seldom needed.
    std::u16string out(in.size() + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    // The root locale ("") gives the language-independent full mapping.
    int32_t n = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                             reinterpret_cast<const UChar*>(in.data()),
                             static_cast<int32_t>(in.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // On overflow `n` is the length needed. The status must be reset, as ICU functions do
        // nothing when given a failed one.
        out.assign(static_cast<std::size_t>(n), u'\0');
        status = U_ZERO_ERROR;
        n = u_strToLower(reinterpret_cast<UChar*>(out.data()), n,
                         reinterpret_cast<const UChar*>(in.data()),
                         static_cast<int32_t>(in.size()), "", &status);
    }
    // If the mapping fails, the text comes back with its case unchanged.
    if (U_FAILURE(status)) return in;
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace

std::string to_lower(std::string_view s) {
    // Only the ASCII path leaves the bytes to a plain copy; on the other, malformed bytes come out
    // as U+FFFD.
    bool ascii = true;
    for (unsigned char c : s) ascii = ascii && c < 0x80;
    if (ascii) return ascii_lower(s);
    return from_utf16(lower16(to_utf16(s)));
}

// Maps the character without its neighbours, so a capital sigma always becomes "σ", while
// `to_lower` gives "ς" at the end of a word.
void append_lower(std::string& out, char32_t c) {
    std::string one;
    append_utf8(one, c);
    out += from_utf16(lower16(to_utf16(one)));
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    // Bytes of 0x80 and above are left alone, so multi-byte characters survive.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::size_t scalar_count(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < s.size(); ++n) next_scalar(s, pos);
    return n;
}

// The view points into `s` and ends between characters; a limit beyond the text gives all of it.
std::string_view first_scalars(std::string_view s, std::size_t limit) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < limit && pos < s.size(); ++n) next_scalar(s, pos);
    return s.substr(0, pos);
}

std::string from_utf8_lossy(std::string_view bytes) {
    // The ASCII before the first other byte is taken as it is: a reply of megabytes is mostly
    // ASCII, and decoding it scalar by scalar cost more than its transfer.
    std::size_t pos = 0;
    while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80) ++pos;
    std::string out;
    out.reserve(bytes.size());
    out.append(bytes.substr(0, pos));
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            out.push_back(bytes[pos++]);
            continue;
        }
        // A replacement takes three bytes and may stand for a single bad one, so the result can
        // outgrow the reserved size.
        append_utf8(out, next_scalar(bytes, pos));
    }
    return out;
}

std::string utf8_made_whole(std::string bytes) {
    // Valid text is moved back out of the parameter rather than copied.
    if (is_valid_utf8(bytes)) return bytes;
    return from_utf8_lossy(bytes);
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        // ASCII, most of a reply of megabytes, eight bytes at a time.
        if (std::uint64_t word = 0; pos + 8 <= bytes.size()) {
            // Copied because `pos` may not be aligned for a 64-bit read.
            std::memcpy(&word, bytes.data() + pos, 8);
            // The mask picks the top bit of each of the eight bytes, which ASCII never sets; byte
            // order makes no difference. A mixed word falls through to the single steps below.
            if ((word & 0x8080808080808080ULL) == 0) {
                pos += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        std::size_t start = pos;
        char32_t c = next_scalar(bytes, pos);
        // A genuine U+FFFD in the input is three bytes long; a replacement stands for an error.
        if (c == U'\uFFFD' && bytes.substr(start, pos - start) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

std::string fixed_decimal(double value, int decimals) {
    // Handled apart so the spelling is fixed here: a NaN gives "nan" whatever its sign.
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    char buf[400];  // the longest double in fixed notation has 309 digits before the point
    // `to_chars` ignores the locale, so the separator is always a point: 3.14159 with 2 decimals
    // gives "3.14". If the digits don't fit the buffer, the result is an empty string.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return ec == std::errc{} ? std::string(buf, end) : std::string();
}

}  // namespace quorvane::text
