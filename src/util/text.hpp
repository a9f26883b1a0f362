#pragma once
// The one home of the Unicode rules: every trim, case fold, scalar count and lossy decode in
// the client goes through here, so the views, the records and the search agree with each other.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::text {

//! True for the characters of the Unicode White_Space property.
bool is_white_space(char32_t c);

//! Removes White_Space characters at both ends (or one end). Invalid UTF-8 is left in place.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

//! Full Unicode lower-casing, independent of the process locale ("İ" gives two characters,
//! a word-final "Σ" becomes "ς").
std::string to_lower(std::string_view s);
//! The full lower-case mapping of one character on its own, appended as UTF-8.
void append_lower(std::string& out, char32_t c);

//! Lower-cases ASCII letters only; every other byte is kept.
std::string ascii_lower(std::string_view s);

//! `value` with exactly `decimals` digits after a "." (rounded to nearest), whatever the process
//! locale: fixed texts read "30.0 MB" on every desktop, never "30,0 MB".
std::string fixed_decimal(double value, int decimals);

//! Number of Unicode scalar values; each invalid sequence counts as one replacement character.
std::size_t scalar_count(std::string_view s);
//! The first `limit` scalar values of the text (all of it when it has no more), cut between
//! characters, never inside one.
std::string_view first_scalars(std::string_view s, std::size_t limit);

//! Decodes bytes as UTF-8, replacing each maximal invalid subsequence with U+FFFD.
std::string from_utf8_lossy(std::string_view bytes);
//! As from_utf8_lossy, giving back the bytes themselves, uncopied, when they are valid UTF-8.
std::string utf8_made_whole(std::string bytes);
bool is_valid_utf8(std::string_view bytes);

//! Appends one scalar value as UTF-8.
void append_utf8(std::string& out, char32_t c);

//! Reads the scalar value at `pos` and advances it; an invalid sequence gives U+FFFD.
char32_t next_scalar(std::string_view s, std::size_t& pos);

}  // namespace quorvane::text
