#pragma once
// A server's member list read into records in the column's order.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/member.hpp"
#include "records/value/backend_value.hpp"

namespace quorvane::api {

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

}  // namespace quorvane::api
