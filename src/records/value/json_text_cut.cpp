#include "records/value/json_text_cut.hpp"

#include <algorithm>

#include "records/value/json_bytes.hpp"

namespace quorvane::api {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

//! The code unit of a whole "\uXXXX" escape; none (-1) for any other escape.
long code_unit(std::string_view escape) {
    if (escape.size() != 6 || escape[1] != 'u') return -1;
    long unit = 0;
    for (const char c : escape.substr(2)) unit = unit * 16 + hex_digit(c);
    return unit;
}

bool begins_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::size_t JsonTextCut::pass_run(std::string_view piece, std::size_t i) {
    // The plain bytes up to the next quote or escape, at once: most of a reply is such runs.
    const std::size_t end = json_bytes::find_quote_or_backslash(piece, i);
    const std::size_t room = limit_ > length_ ? limit_ - length_ : 0;
    if (end - i <= room && begins_character(piece[i])) {
        // The usual run: all of it within the limit, from a character's start.
        high_surrogate_ = false;
        length_ += end - i;
        return end;
    }
    // Bytes within the limit are kept; past it the string is cut where the next character begins.
    std::size_t upto = i + std::min(end - i, room);
    while (upto < end && !begins_character(piece[upto])) ++upto;
    const std::size_t looked = upto < end ? upto + 1 : end;
    if (std::any_of(piece.begin() + static_cast<std::ptrdiff_t>(i), piece.begin() + static_cast<std::ptrdiff_t>(looked),
                    begins_character))
        high_surrogate_ = false;
    length_ += upto - i;
    if (upto < end) cutting_ = true;
    return upto;
}

void JsonTextCut::end_escape(std::string& kept) {
    const long unit = code_unit(escape_);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    // The second half of a pair goes with its first, whatever the length: a lone half is no text.
    if (!(low && high_surrogate_) && length_ >= limit_) cutting_ = true;
    high_surrogate_ = high && !cutting_;
    if (!cutting_) {
        kept += escape_;
        length_ += escape_.size();
    }
    escape_.clear();
}

void JsonTextCut::feed(std::string_view piece, std::string& kept) {
    // What is kept goes to `kept` a span at a time: the bytes from `from` up to where something
    // is left out, or an escape begins (an escape is kept or not once it is whole).
    std::size_t i = 0;
    std::size_t from = 0;
    const auto keep_span = [&](std::size_t to) { kept.append(piece.substr(from, to - from)); };
    while (i < piece.size()) {
        const char c = piece[i];
        switch (at_) {
            case At::Outside: {
                // Up to and with the next quote, as it came.
                // Short as a rule (a colon, a comma, a number): read here rather than by memchr.
                while (i < piece.size() && piece[i] != '"') ++i;
                if (i == piece.size()) continue;
                ++i;
                // Most strings are whole in the piece, short and plain: such a one passes at once.
                if (const std::size_t end = json_bytes::find_quote_or_backslash(piece, i);
                    end < piece.size() && piece[end] == '"' && end - i <= limit_ && begins_character(piece[i])) {
                    i = end + 1;
                    continue;
                }
                at_ = At::Inside;
                length_ = 0;
                cutting_ = false;
                high_surrogate_ = false;
                continue;
            }
            case At::Inside:
                if (c == '"') {
                    ++i;
                    at_ = At::Outside;
                } else if (c == '\\') {
                    keep_span(i);
                    escape_.assign(1, c);
                    at_ = At::Escape;
                    from = ++i;
                } else if (cutting_) {
                    // Nothing more of this string is kept: on to its next quote or escape.
                    keep_span(i);
                    i = json_bytes::find_quote_or_backslash(piece, i);
                    from = i;
                } else {
                    i = pass_run(piece, i);
                }
                continue;
            case At::Escape:
                escape_.push_back(c);
                from = ++i;
                if (c == 'u') {
                    at_ = At::Unicode;
                } else {
                    end_escape(kept);
                    at_ = At::Inside;
                }
                continue;
            case At::Unicode:
                // A malformed escape ends at the first byte that is no hex digit, which is then
                // read as the string's own (the reader refuses the text anyway).
                if (hex_digit(c) < 0) {
                    end_escape(kept);
                    at_ = At::Inside;
                    continue;
                }
                escape_.push_back(c);
                from = ++i;
                if (escape_.size() == 6) {
                    end_escape(kept);
                    at_ = At::Inside;
                }
                continue;
        }
    }
    keep_span(piece.size());
}

}  // namespace quorvane::api
