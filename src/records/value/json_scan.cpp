#include "records/value/json_scan.hpp"

#include <array>
#include <bitset>
#include <cstdint>

#include "records/value/rest_json.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

using Byte = unsigned char;

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_number_digit(char c) { return c >= '0' && c <= '9'; }

int scan_hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

//! The code unit of the four hex digits at `at`; -1 when they are not four hex digits.
long code_unit_at(std::string_view text, std::size_t at) {
    if (at > text.size() || text.size() - at < 4) return -1;
    long unit = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int digit = scan_hex_digit(text[at + i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// How a byte may go on inside a string: plainly, ending it, escaping, or as the lead of a
// multi-byte character whose further bytes must fall in the ranges the reader accepts.
enum class StringByte : std::uint8_t { Plain, Quote, Escape, Bad, Two, E0, Three, ED, F0, Four, F4 };

constexpr std::array<StringByte, 256> string_bytes = [] {
    std::array<StringByte, 256> table{};
    for (int b = 0; b < 256; ++b) {
        StringByte in = StringByte::Bad;  // control characters, continuation bytes, C0, C1, F5 to FF
        if (b >= 0x20 && b < 0x80) in = StringByte::Plain;
        if (b >= 0xC2 && b <= 0xDF) in = StringByte::Two;
        if (b >= 0xE1 && b <= 0xEF) in = StringByte::Three;
        if (b >= 0xF1 && b <= 0xF3) in = StringByte::Four;
        table[static_cast<std::size_t>(b)] = in;
    }
    table['"'] = StringByte::Quote;
    table['\\'] = StringByte::Escape;
    table[0xE0] = StringByte::E0;
    table[0xED] = StringByte::ED;
    table[0xF0] = StringByte::F0;
    table[0xF4] = StringByte::F4;
    return table;
}();

bool byte_in(std::string_view text, std::size_t at, Byte low, Byte high) {
    if (at >= text.size()) return false;
    const auto b = static_cast<Byte>(text[at]);
    return b >= low && b <= high;
}

//! The length of the UTF-8 character whose lead byte is at `at`, as `lead` classed it; 0 when
//! the bytes after it are not what the reader accepts (no overlong forms, no surrogates, nothing
//! past U+10FFFF).
std::size_t character_length(std::string_view text, std::size_t at, StringByte lead) {
    struct Form {
        StringByte lead;
        std::size_t length;
        Byte second_low, second_high;
    };
    static constexpr Form forms[] = {
        {StringByte::Two, 2, 0x80, 0xBF},   {StringByte::E0, 3, 0xA0, 0xBF}, {StringByte::Three, 3, 0x80, 0xBF},
        {StringByte::ED, 3, 0x80, 0x9F},    {StringByte::F0, 4, 0x90, 0xBF}, {StringByte::Four, 4, 0x80, 0xBF},
        {StringByte::F4, 4, 0x80, 0x8F},
    };
    for (const auto& form : forms) {
        if (form.lead != lead) continue;
        if (!byte_in(text, at + 1, form.second_low, form.second_high)) return 0;
        for (std::size_t i = 2; i < form.length; ++i)
            if (!byte_in(text, at + i, 0x80, 0xBF)) return 0;
        return form.length;
    }
    return 0;
}

//! The offset after the valid escape whose backslash is at `at`; 0 when it is not valid.
std::size_t escape_end(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size()) return 0;
    const char kind = text[at + 1];
    if (std::string_view("\"\\/bfnrt").find(kind) != std::string_view::npos) return at + 2;
    if (kind != 'u') return 0;
    const long unit = code_unit_at(text, at + 2);
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return 0;
    if (unit < 0xD800 || unit > 0xDBFF) return at + 6;
    // A high surrogate: its low half must follow as an escape of its own.
    if (at + 7 >= text.size() || text[at + 6] != '\\' || text[at + 7] != 'u') return 0;
    const long low = code_unit_at(text, at + 8);
    return low >= 0xDC00 && low <= 0xDFFF ? at + 12 : 0;
}

// The scanner's own steps give back 0 for "not valid" rather than an empty optional: no valid
// value ends at offset 0, and g++ 12 returns an optional offset through memory, a stall on
// every string of the text.

//! The offset after the number at `at`; 0 when it is none, or so large (10^308 and beyond)
//! that the reader might refuse it as out of range.
std::size_t number_end(std::string_view text, std::size_t at) {
    const auto digits_from = [&](std::size_t from) {
        while (from < text.size() && is_number_digit(text[from])) ++from;
        return from;
    };
    std::size_t p = at;
    if (p < text.size() && text[p] == '-') ++p;
    if (p >= text.size() || !is_number_digit(text[p])) return 0;
    // Digits before the point: the value stays below 10 to their count (times the exponent).
    long whole_digits = 0;
    if (text[p] == '0') {
        ++p;
    } else {
        const std::size_t end = digits_from(p);
        whole_digits = static_cast<long>(end - p);
        p = end;
    }
    if (p < text.size() && text[p] == '.') {
        const std::size_t end = digits_from(p + 1);
        if (end == p + 1) return 0;
        p = end;
    }
    long exponent = 0;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        bool negative = false;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
        const std::size_t end = digits_from(p);
        if (end == p) return 0;
        for (; p < end; ++p) exponent = std::min(exponent * 10 + (text[p] - '0'), 100'000L);
        if (negative) exponent = -exponent;
    }
    if (whole_digits + exponent > 308) return 0;
    return p;
}

std::size_t literal_end(std::string_view text, std::size_t at) {
    for (const std::string_view word : {"true", "false", "null"})
        if (text.substr(at, word.size()) == word) return at + word.size();
    return 0;
}

//! The offset after the string whose opening quote is at `at`; 0 when it is not a valid one.
std::size_t string_end(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '"') return 0;
    std::size_t p = at + 1;
    for (;;) {
        // Plain ASCII a word at a time, up to the first byte that needs a look. The closing quote,
        // the usual such byte, is told by the word itself: reading the byte back and looking it
        // up would wait on the word's load twice more.
        for (; text.size() - p >= 8; p += 8) {
            const std::uint64_t w = json_bytes::word_at(text.data() + p);
            if (const std::uint64_t stops = json_bytes::not_plain(w)) {
                const std::size_t first = json_bytes::first_flagged(stops);
                if ((stops & (~stops + 1) & json_bytes::quotes(w)) != 0) return p + first + 1;
                p += first;
                break;
            }
        }
        p = json_bytes::plain_run_end(text, p);
        if (p >= text.size()) return 0;
        const StringByte in = string_bytes[static_cast<Byte>(text[p])];
        if (in == StringByte::Quote) return p + 1;
        const std::size_t next = in == StringByte::Escape ? escape_end(text, p) : p + character_length(text, p, in);
        if (next <= p) return 0;
        p = next;
    }
}

//! The offset after the scalar value (string, number or literal) at `at`; 0 when it is none.
std::size_t scalar_end(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (c == '"') return string_end(text, at);
    if (c == 't' || c == 'f' || c == 'n') return literal_end(text, at);
    return number_end(text, at);
}

//! The offset after a string of valid text whose opening quote is at `at`.
std::size_t valid_string_end(std::string_view text, std::size_t at) {
    std::size_t p = at + 1;
    for (;;) {
        p = json_bytes::find_quote_or_backslash(text, p);
        if (p >= text.size()) return text.size();
        if (text[p] == '"') return p + 1;
        p += 2;
    }
}

//! As json_value_end, 0 for none.
std::size_t value_end(std::string_view text, std::size_t at, std::size_t depth) {
    // Whether each container this value opened is an object, innermost last.
    std::bitset<max_json_depth> objects;
    std::size_t open = 0;
    std::size_t p = at;
    // Reads the key and the colon of an object's member; false when they are not there.
    const auto member_key = [&] {
        const std::size_t key_end = string_end(text, p);
        if (key_end == 0) return false;
        p = json_space_end(text, key_end);
        if (p >= text.size() || text[p] != ':') return false;
        p = json_space_end(text, p + 1);
        return true;
    };
    for (;;) {
        // A value starts at p.
        if (p >= text.size()) return 0;
        const char c = text[p];
        if (c == '{' || c == '[') {
            if (depth + open >= max_json_depth) return 0;
            objects[open++] = c == '{';
            p = json_space_end(text, p + 1);
            if (p < text.size() && text[p] == (c == '{' ? '}' : ']')) {
                ++p;
                --open;
            } else {
                if (c == '{' && !member_key()) return 0;
                continue;
            }
        } else {
            const std::size_t end = scalar_end(text, p);
            if (end == 0) return 0;
            p = end;
        }
        // A value ended at p: the containers it closes, then the next value.
        for (;;) {
            if (open == 0) return p;
            p = json_space_end(text, p);
            if (p >= text.size()) return 0;
            const bool object = objects[open - 1];
            if (text[p] == (object ? '}' : ']')) {
                ++p;
                --open;
                continue;
            }
            if (text[p] != ',') return 0;
            p = json_space_end(text, p + 1);
            if (object && !member_key()) return 0;
            break;
        }
    }
}

}  // namespace

std::optional<std::size_t> json_string_end(std::string_view text, std::size_t at) {
    if (const std::size_t end = string_end(text, at)) return end;
    return std::nullopt;
}

std::optional<std::size_t> json_value_end(std::string_view text, std::size_t at, std::size_t depth) {
    if (const std::size_t end = value_end(text, at, depth)) return end;
    return std::nullopt;
}

std::size_t json_valid_value_end(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    const char c = text[at];
    if (c == '"') return valid_string_end(text, at);
    if (c != '{' && c != '[') {
        // A number or a literal: it runs up to the next space or structural character.
        std::size_t p = at;
        while (p < text.size() && !is_json_space(text[p]) && text[p] != ',' && text[p] != ']' && text[p] != '}') ++p;
        return p;
    }
    std::size_t open = 0;
    std::size_t p = at;
    while (p < text.size()) {
        const char b = text[p];
        if (b == '"') {
            p = valid_string_end(text, p);
            continue;
        }
        if (b == '{' || b == '[') ++open;
        if ((b == '}' || b == ']') && --open == 0) return p + 1;
        ++p;
    }
    return text.size();
}

std::string_view json_string_view(std::string_view quoted, std::string& scratch) {
    const std::string_view inside = quoted.substr(1, quoted.size() >= 2 ? quoted.size() - 2 : 0);
    std::size_t escape = inside.find('\\');
    if (escape == std::string_view::npos) return inside;
    scratch.assign(inside.substr(0, escape));
    while (escape < inside.size()) {
        const char kind = escape + 1 < inside.size() ? inside[escape + 1] : 'u';
        static constexpr std::string_view named = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
        std::size_t next = escape + 2;
        if (const auto n = named.find(kind); n != std::string_view::npos) {
            scratch += meant[n];
        } else {
            long unit = code_unit_at(inside, escape + 2);
            next = escape + 6;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const long low = code_unit_at(inside, escape + 8);
                unit = low >= 0xDC00 ? 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00) : -1;
                next = escape + 12;
            }
            if (unit >= 0) text::append_utf8(scratch, static_cast<char32_t>(unit));
        }
        if (next >= inside.size()) break;
        escape = inside.find('\\', next);
        scratch.append(inside.substr(next, escape - next));
    }
    return scratch;
}

std::string json_string_text(std::string_view quoted) {
    std::string scratch;
    const std::string_view text = json_string_view(quoted, scratch);
    return text.data() == scratch.data() ? std::move(scratch) : std::string(text);
}

}  // namespace quorvane::api
