#pragma once
// Small stateless helpers shared by the reducer, the tasks and the transport: text for URLs and
// invite codes, day counts, attachment file names, deep links and environment lookups. None of
// them fails loudly: bad input gives a fallback value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::util {

//! Percent-encodes every UTF-8 byte except ASCII letters, digits and "-._~" (upper-case hex).
std::string percent_encode(std::string_view text);

//! White_Space characters become '-', the rest is lower-cased and only [a-z0-9_-] is kept.
std::string slugify(std::string_view text);

//! The code of a pasted invite: the code of an "ozmira://join/<code>" link as written, else the
//! part after the last "invite/", without surrounding '/'.
std::string invite_code_from_text(std::string_view text);

//! The leading decimal number of the trimmed text; 0 when absent or above 32 bits.
std::uint32_t parse_day_count(std::string_view text);

//! `base` + "." + the extension for an exactly matching MIME type ("txt" for anything else).
std::string file_extension_for_mime(std::string_view mime, std::string_view base);

//! COMPUTERNAME, else HOSTNAME, else "device" (unset or invalid UTF-8 values are skipped).
std::string device_name();

//! The code of an "ozmira://join/<code>" link as written (its case kept), or nothing; a code
//! holding a control character or a bidirectional control (see `has_hidden_controls`) is
//! nothing too.
std::optional<std::string> parse_join_link(std::string_view link);

//! A C0 or C1 control, DEL, or a bidirectional mark, embedding, override or isolate
//! (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069).
bool has_hidden_controls(std::string_view text);
//! The text with each such character written as a backslash, "u{", its hex digits and "}", for
//! a log line.
std::string escape_hidden_controls(std::string_view text);

//! The variable's value when set, valid UTF-8 and not empty; otherwise the default.
std::string env_or_default(std::string_view name, std::string_view fallback);

//! Hexadecimal pairs to bytes; nothing for an odd length or a character that is not hex.
std::optional<std::vector<std::uint8_t>> hex_decode(std::string_view text);

}  // namespace quorvane::util
