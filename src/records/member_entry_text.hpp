#pragma once
// A member entry read from its JSON text by the scanner (json_scan.hpp), no value built: the
// same fields as read_member_entry reads of a value.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/member.hpp"

namespace quorvane::api {

//! As read_member_entry, of an entry's valid JSON text; nothing when the entry is no object.
std::optional<MemberEntry> read_member_entry_text(std::string_view entry);
//! As read_member_entry_text, of the entry at `at` of a text not yet checked, which `depth` arrays
//! and objects hold: the entry is checked as the scanner checks a value (json_scan.hpp) while it
//! is read. The offset after the entry, with `entry` read; 0 when it is no valid object.
std::size_t read_checked_member_entry(std::string_view text, std::size_t at, std::size_t depth, MemberEntry& entry);
//! As read_checked_member_entry, straight into a fresh `record`: its storage key and role ids,
//! which the record does not hold as the entry does, into `storage_key` and `role_ids` (empty).
std::size_t read_checked_member_record(std::string_view text, std::size_t at, std::size_t depth, Member& record,
                                       std::string& storage_key, std::vector<std::string>& role_ids);
//! As member_user_id, of an entry's valid JSON text.
std::string member_user_id_text(std::string_view entry);

}  // namespace quorvane::api
