#include "records/value/json_text_cut.hpp"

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

}  // namespace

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
    std::size_t i = 0;
    while (i < piece.size()) {
        const char c = piece[i];
        switch (at_) {
            case At::Outside: {
                // Up to and with the next quote, as it came.
                const auto quote = piece.find('"', i);
                const auto end = quote == std::string_view::npos ? piece.size() : quote + 1;
                kept.append(piece.substr(i, end - i));
                i = end;
                if (quote != std::string_view::npos) {
                    at_ = At::Inside;
                    length_ = 0;
                    cutting_ = false;
                    high_surrogate_ = false;
                }
                continue;
            }
            case At::Inside:
                if (c == '"') {
                    kept.push_back(c);
                    at_ = At::Outside;
                } else if (c == '\\') {
                    escape_.assign(1, c);
                    at_ = At::Escape;
                } else if (cutting_) {
                    // Nothing more of this string is kept: on to its next quote or escape.
                    const auto next = piece.find_first_of("\"\\", i);
                    i = next == std::string_view::npos ? piece.size() : next;
                    continue;
                } else {
                    // A character begins at every byte but a continuation byte; only there may it be cut.
                    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                        high_surrogate_ = false;
                        if (length_ >= limit_) cutting_ = true;
                    }
                    if (!cutting_) {
                        kept.push_back(c);
                        ++length_;
                    }
                }
                ++i;
                continue;
            case At::Escape:
                escape_.push_back(c);
                ++i;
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
                ++i;
                if (escape_.size() == 6) {
                    end_escape(kept);
                    at_ = At::Inside;
                }
                continue;
        }
    }
}

}  // namespace quorvane::api
