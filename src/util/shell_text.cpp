/*
 * Turns loosely formed text from links, input fields and the environment into plain values, with a
 * fallback or nothing where it doesn't fit. Both invite parsers go through one join-link reader,
 * which cuts, decodes and trims in that order. Hidden characters are recognised by a single test,
 * which the link parser uses to refuse a code and the escaper uses to pick what to rewrite.
 */
#include "util/shell_text.hpp"

#include "util/text.hpp"

#include <array>
#include <cstdlib>
#include <utility>

namespace quorvane::util {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Returns -1 for anything but a hex digit, which callers must test before combining two digits.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code of an "ozmira://join/<code>" link as written (percent-decoded, trimmed), or nothing.
std::optional<std::string> join_link_code(std::string_view link);

// An environment value that is set and valid UTF-8.
std::optional<std::string> unicode_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !text::is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

std::string_view trim_char(std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
}

// Each "%" with two hex digits becomes that byte; any other '%' stays.
std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The length test comes first so that both digits exist: a trailing "%4" is copied as it
        // is. Decoded bytes aren't read again, so "%2541" gives "%41". The result may be invalid
        // UTF-8.
        if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

std::string percent_encode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            // `char` may be signed, and shifting a negative value would give a negative index into
            // the digits. "é" is the bytes C3 A9 and becomes "%C3%A9".
            const auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(kHexDigits[byte >> 4]);
            out.push_back(kHexDigits[byte & 0x0F]);
        }
    }
    return out;
}

std::string slugify(std::string_view input) {
    std::string out;
    std::string lowered;
    for (std::size_t pos = 0; pos < input.size();) {
        const char32_t c = text::next_scalar(input, pos);
        if (text::is_white_space(c)) {
            out.push_back('-');
            continue;
        }
        lowered.clear();
        // One character can lower-case to several, so the result is filtered byte by byte. Bytes
        // of non-ASCII letters fall away: "Café Bar" becomes "caf-bar".
        text::append_lower(lowered, c);
        for (char b : lowered) {
            if (is_ascii_alnum(b) || b == '-' || b == '_') out.push_back(b);
        }
    }
    return out;
}

std::string invite_code_from_text(std::string_view input) {
    std::string_view s = text::trim(input);
    // The join link the client copies carries the code as it is.
    if (auto code = join_link_code(s)) return *code;
    constexpr std::string_view marker = "invite/";
    // Uses the last marker, so "x/invite/Ab1/" gives "Ab1"; text without a marker is taken whole
    // as the code.
    if (const auto at = s.rfind(marker); at != std::string_view::npos) {
        s.remove_prefix(at + marker.size());
    }
    return std::string(trim_char(s, '/'));
}

std::uint32_t parse_day_count(std::string_view input) {
    const std::string_view s = text::trim(input);
    std::uint64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        // `value` fits 32 bits before each step, so this can't overflow 64 bits. Checking inside
        // the loop keeps that true for any number of digits. "30 days" gives 30, and "-5" gives 0
        // because it doesn't start with a digit.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > UINT32_MAX) return 0;
    }
    return static_cast<std::uint32_t>(value);
}

std::string file_extension_for_mime(std::string_view mime, std::string_view base) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kExtensions{{
        {"application/pdf", "pdf"},
        {"image/jpeg", "jpg"},
        {"image/webp", "webp"},
        {"audio/mpeg", "mp3"},
        {"video/webm", "webm"},
        {"image/png", "png"},
        {"image/gif", "gif"},
        {"video/mp4", "mp4"},
    }};
    // Stays in place unless a type matches exactly; different case or an added parameter leaves
    // "txt".
    std::string_view extension = "txt";
    for (const auto& [type, ext] : kExtensions) {
        if (type == mime) {
            extension = ext;
            break;
        }
    }
    std::string out(base);
    out += '.';
    out += extension;
    return out;
}

std::string device_name() {
    if (auto name = unicode_env("COMPUTERNAME")) return *name;
    if (auto name = unicode_env("HOSTNAME")) return *name;
    return "device";
}

namespace {
std::optional<std::string> join_link_code(std::string_view link) {
    constexpr std::string_view prefix = "ozmira://join/";
    if (!link.starts_with(prefix)) return std::nullopt;
    std::string_view rest = link.substr(prefix.size());
    // Cut before decoding, so that only a literal "?" or "#" ends the code: "Ab%3F1?x" is cut to
    // "Ab%3F1" and then decodes to "Ab?1".
    rest = rest.substr(0, rest.find_first_of("?#"));
    rest = trim_char(rest, '/');
    if (rest.empty()) return std::nullopt;
    // Percent-decoding can produce any bytes, so malformed ones are replaced before the text is
    // read as characters. `code` below is a view into this string, hence the copy on return.
    const std::string decoded = text::from_utf8_lossy(percent_decode(rest));
    // Neither a slash nor white space is left at either end, in whatever order they came.
    std::string_view code = decoded;
    // Repeats until a pass changes nothing, as removing a slash can bare a space and the reverse.
    // " / ab" becomes "/ ab" and then " ab" in the first pass, "ab" in the second, and the third
    // confirms it.
    for (std::string_view before; before != code;) {
        before = code;
        code = trim_char(text::trim(code), '/');
    }
    if (code.empty()) return std::nullopt;
    return std::string(code);
}
}  // namespace

std::optional<std::string> parse_join_link(std::string_view link) {
    auto code = join_link_code(link);
    if (!code) return std::nullopt;
    // A code that could hide or reorder what the user reads is no code.
    if (has_hidden_controls(*code)) return std::nullopt;
    // Kept as written: invite codes are told apart by case (custom URLs are matched without it
    // where they are resolved).
    return code;
}

bool has_hidden_controls(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        // Compares whole characters, not bytes: bytes 0x80 to 0x9F also occur as continuation
        // bytes inside ordinary letters.
        const char32_t c = text::next_scalar(s, pos);
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
        if (c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
            return true;
    }
    return false;
}

std::string escape_hidden_controls(std::string_view s) {
    std::string out;
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t start = pos;
        const char32_t c = text::next_scalar(s, pos);
        // The character's own bytes, so whatever needs no escape is copied unchanged.
        const std::string_view one = s.substr(start, pos - start);
        if (!has_hidden_controls(one)) {
            out += one;
            continue;
        }
        out += "\\u{";
        bool leading = true;
        // Six hex digits cover the largest code point, 10FFFF. Leading zeros are skipped, but the
        // last digit is always written: U+0000 gives "0", U+202E gives "202E".
        for (int shift = 20; shift >= 0; shift -= 4) {
            const auto digit = static_cast<unsigned>((c >> shift) & 0xf);
            if (leading && digit == 0 && shift > 0) continue;
            leading = false;
            out += kHexDigits[digit];
        }
        out += '}';
    }
    return out;
}

std::string env_or_default(std::string_view name, std::string_view fallback) {
    // `getenv` needs a terminated string, which a view doesn't promise, so the name is copied.
    if (auto value = unicode_env(std::string(name).c_str()); value && !value->empty()) return *value;
    return std::string(fallback);
}

std::optional<std::vector<std::uint8_t>> hex_decode(std::string_view input) {
    // Non-ASCII bytes are never hex digits, so a pair that splits a character fails too.
    if (input.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(input.size() / 2);
    // The even length checked above keeps `i + 1` in range. "fF0a" gives 255 and 10; empty input
    // gives an empty vector, not nothing.
    for (std::size_t i = 0; i < input.size(); i += 2) {
        const int high = hex_value(input[i]);
        const int low = hex_value(input[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return out;
}

}  // namespace quorvane::util
