#pragma once
// A server's members with their role chips, the REST member readers the servers dispatcher
// shares, and voice-channel participants.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/value/backend_value.hpp"
#include "util/shared_list.hpp"

namespace quorvane::api {

struct RoleChip {
    std::string role_id;
    std::string name;
    std::string color;

    bool operator==(const RoleChip&) const = default;
};

struct Member {
    std::string user_id;
    std::string display_name;
    std::string username;
    std::string avatar_color;
    std::string avatar_image_url;
    bool is_owner = false;
    bool is_bot = false;
    std::string platform_role = "user";
    std::int64_t last_seen_at = 0;
    //! Members who hold the same roles share one list of chips.
    SharedList<RoleChip> roles;

    bool operator==(const Member&) const = default;
};

//! User id to last-seen time, gathered by the dispatcher for the listed members.
using LastSeenMap = std::map<std::string, double, std::less<>>;

//! One member entry of a server's detail, read on its own as the reply streams in: what the
//! entry names, before the owner, the roles and the last-seen times are known.
struct MemberEntry {
    std::string user_id;
    std::string display_name;
    std::string username;
    std::string avatar_color;
    std::string avatar_storage_key;
    std::string platform_role;
    bool is_bot = false;
    std::vector<std::string> role_ids;

    bool operator==(const MemberEntry&) const = default;
};
MemberEntry read_member_entry(const RestValue& entry);
//! As read_member_entry, of an entry's valid JSON text read by the scanner (json_scan.hpp), no
//! value built; nothing when the entry is no object.
std::optional<MemberEntry> read_member_entry_text(std::string_view entry);
//! As read_member_entry_text, of the entry at `at` of a text not yet checked, which `depth` arrays
//! and objects hold: the entry is checked as the scanner checks a value (json_scan.hpp) while it
//! is read. The offset after the entry, with `entry` read; 0 when it is no valid object.
std::size_t read_checked_member_entry(std::string_view text, std::size_t at, std::size_t depth, MemberEntry& entry);

//! A server's detail reply read from its text: the owner and the roles, and the member entries
//! each read as it came, so the reply is never held whole as values.
struct ServerMemberList {
    std::string owner_id;
    std::vector<RestValue> roles;
    std::vector<MemberEntry> entries;
};
std::expected<ServerMemberList, std::string> read_server_members(std::string_view reply_text);

//! The members as records in the column's order (`member_before`): the owner flagged, role chips
//! for the roles that are not the default one (members of the same roles share one list of
//! them), avatar addresses and last-seen times.
std::vector<Member> member_records(std::vector<MemberEntry> entries, std::string_view owner_id,
                                   std::span<const RestValue> roles, std::string_view base_url,
                                   const LastSeenMap& last_seen);
//! As member_records of read_server_members' list, in one pass: each entry made its record as it
//! is read, with room for all of them taken at once.
std::expected<std::vector<Member>, std::string> read_member_records(std::string_view reply_text,
                                                                   std::string_view base_url,
                                                                   const LastSeenMap& last_seen);
//! A member record as `servers:listMembers` answers it (camelCase keys).
BackendValue member_value(const Member& member);

BackendValue reshape_member(const RestValue& entry, std::string_view owner_id, std::span<const RestValue> roles,
                            std::string_view base_url, const LastSeenMap& last_seen);
Member decode_member(const BackendObject& object);
//! Owners first, bots last, then display names in byte order.
bool member_before(const Member& a, const Member& b);
//! A role chip of an Object value; none for any other kind.
std::optional<RoleChip> decode_role_chips(const BackendValue& value);

//! "user_id", else the "user" object's "id", else "id": the first non-empty string.
std::string member_user_id(const RestValue& entry);
//! As member_user_id, of an entry's valid JSON text read by the scanner.
std::string member_user_id_text(std::string_view entry);
//! The entry's non-empty string under `key`, else the "user" object's, else "".
std::string member_text_field(const RestValue& entry, std::string_view key);
//! `json_string_list` of "role_ids", else of "roleIds", when it is an array.
std::vector<std::string> json_role_ids(const RestValue& entry);
std::vector<std::string> json_string_list(const RestValue& array);
const RestValue* find_member_by_user_id(std::span<const RestValue> members, std::string_view user_id);

BackendValue reshape_voice_participant(const RestValue& item);

}  // namespace quorvane::api
