#include "records/member_records.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "records/member_entry_text.hpp"
#include "records/member_order.hpp"
#include "records/value/file_url.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/rest_json.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

// The chips of one list of role ids: one per id naming a role that is not the server's default
// role (position 0).
std::vector<RoleChip> role_chips(const std::vector<std::string>& role_ids, std::span<const RestValue> roles) {
    std::vector<RoleChip> chips;
    for (const auto& role_id : role_ids) {
        for (const auto& role : roles) {
            if (value_get_string(role, "id") != role_id) continue;
            if (saturating_i64(json_first_number(role, {"position"})) != 0)
                chips.push_back({value_get_string(role, "id"), std::string(text::first_scalars(value_get_string(role, "name"), name_limit)),
                                 value_get_string(role, "color")});
            break;  // only the first role with a matching id counts
        }
    }
    return chips;
}

using ChipsOf = std::map<std::vector<std::string>, SharedList<RoleChip>>;

//! The entries a list's length is told from: room for the rest is taken once these are read.
constexpr std::size_t sampled_entries = 16;
//! The fewest bytes an entry is counted as when room is taken: an id and a name with their keys.
//! A text whose first entries are shorter is not taken to hold as many more of them.
constexpr std::size_t shortest_entry = 32;

//! Room at once for the first entries and as many more as the text after `end`, up to `total`
//! bytes, holds of entries as long as those (which began at `first`): a list grown record by
//! record copies them again at every step, and each new block's pages are faulted in afresh.
void reserve_for_rest(std::vector<Member>& members, std::size_t first, std::size_t end, std::size_t total) {
    const std::size_t each = std::max((end - first) / sampled_entries, shortest_entry);
    members.reserve(sampled_entries + (total - end) / each);
}

//! Records made of their entries before the detail's owner and roles are known: what each entry
//! tells, with the role ids of those that hold any kept aside.
struct PendingRecords {
    std::vector<Member> members;
    std::vector<std::pair<std::uint32_t, std::vector<std::string>>> role_ids;  // by the member's index
};

//! What the last record takes of its entry's storage key and role ids.
void take_extras(std::string_view storage_key, std::vector<std::string>&& role_ids, std::string_view base_url,
                 PendingRecords& records) {
    Member& m = records.members.back();
    if (!storage_key.empty()) m.avatar_image_url = file_url(base_url, storage_key);
    if (!role_ids.empty())
        records.role_ids.emplace_back(static_cast<std::uint32_t>(records.members.size() - 1), std::move(role_ids));
}

void take_entry(MemberEntry&& e, std::string_view base_url, PendingRecords& records) {
    Member& m = records.members.emplace_back();
    m.user_id = std::move(e.user_id);
    m.display_name = std::move(e.display_name);
    m.username = std::move(e.username);
    m.avatar_color = std::move(e.avatar_color);
    m.is_bot = e.is_bot;
    m.platform_role = std::move(e.platform_role);
    take_extras(e.avatar_storage_key, std::move(e.role_ids), base_url, records);
}

//! The records with what the rest of the detail tells: the owner, the role chips and the
//! last-seen times, in the column's order.
std::vector<Member> finished_records(PendingRecords records, std::string_view owner_id,
                                     std::span<const RestValue> roles, const LastSeenMap& last_seen) {
    std::vector<Member>& members = records.members;
    for (Member& m : members) {
        // The owner keeps the roles it holds, and with them its colour (a transfer takes nothing).
        m.is_owner = !owner_id.empty() && m.user_id == owner_id;
        if (last_seen.empty()) continue;
        if (const auto seen = last_seen.find(m.user_id); seen != last_seen.end()) m.last_seen_at = saturating_i64(seen->second);
    }
    // Most members hold no role or one of a few: each set of role ids makes its chips once.
    ChipsOf chips_of;
    for (auto& [at, ids] : records.role_ids) {
        auto [chips, fresh] = chips_of.try_emplace(std::move(ids));
        if (fresh) chips->second = role_chips(chips->first, roles);
        members[at].roles = chips->second;
    }
    put_in_member_order(members);
    return std::move(members);
}

//! The owner's id and the roles of the detail's document (its member list read apart).
std::pair<std::string, std::span<const RestValue>> owner_and_roles(const RestValue& rest) {
    std::string owner_id;
    if (const auto* server = rest_member(rest, "server")) owner_id = value_get_string(*server, "owner_id");
    return {std::move(owner_id), json_array_at(rest, "roles")};
}

//! As read_checked_member_entry made a record by take_entry: the entry read straight into a new
//! record at the end of `records`.
std::size_t take_checked_entry(std::string_view text, std::size_t at, std::size_t depth, std::string_view base_url,
                               PendingRecords& records) {
    std::string storage_key;
    std::vector<std::string> role_ids;
    const std::size_t end = read_checked_member_record(text, at, depth, records.members.emplace_back(), storage_key, role_ids);
    if (end == 0) {
        records.members.pop_back();
        return 0;
    }
    take_extras(storage_key, std::move(role_ids), base_url, records);
    return end;
}

}  // namespace

std::expected<ServerMemberList, std::string> read_server_members(std::string_view reply_text) {
    ServerMemberList list;
    const StreamedList members{
        .key = "members",
        .item_text = [&](std::string_view entry) {
            if (auto read = read_member_entry_text(entry)) list.entries.push_back(std::move(*read));
        },
        // An entry is read as it is checked, in one pass over its text; what is no object goes
        // to the scanner and to `item_text`, which drops it.
        .item_checked = [&](std::string_view text, std::size_t at, std::size_t depth) -> std::size_t {
            MemberEntry& entry = list.entries.emplace_back();
            const std::size_t end = read_checked_member_entry(text, at, depth, entry);
            if (end == 0) list.entries.pop_back();
            return end;
        },
        .start = [&] { list.entries.clear(); },
    };
    auto rest = parse_rest_json(reply_text, members);
    if (!rest) return std::unexpected(std::move(rest.error()));
    auto [owner_id, roles] = owner_and_roles(*rest);
    list.owner_id = std::move(owner_id);
    list.roles.assign(roles.begin(), roles.end());
    return list;
}

std::expected<std::vector<Member>, std::string> read_member_records(std::string_view reply_text,
                                                                   std::string_view base_url,
                                                                   const LastSeenMap& last_seen) {
    PendingRecords records;
    std::size_t first_at = 0;  // where the list's first entry begins
    const StreamedList members{
        .key = "members",
        .item_text = [&](std::string_view entry) {
            if (auto read = read_member_entry_text(entry)) take_entry(std::move(*read), base_url, records);
        },
        // Each entry is read as it is checked, straight into its record.
        .item_checked = [&](std::string_view text, std::size_t at, std::size_t depth) -> std::size_t {
            if (records.members.empty()) first_at = at;
            const std::size_t end = take_checked_entry(text, at, depth, base_url, records);
            if (end != 0 && records.members.size() == sampled_entries)
                reserve_for_rest(records.members, first_at, end, text.size());
            return end;
        },
        .start = [&] {
            records.members.clear();
            records.role_ids.clear();
        },
    };
    auto rest = parse_rest_json(reply_text, members);
    if (!rest) return std::unexpected(std::move(rest.error()));
    // Room the rest of the text did not fill with entries (a long tail after the list) is given
    // back rather than held with the list.
    if (records.members.capacity() > 2 * records.members.size() + sampled_entries) records.members.shrink_to_fit();
    const auto [owner_id, roles] = owner_and_roles(*rest);
    return finished_records(std::move(records), owner_id, roles, last_seen);
}

std::vector<Member> member_records(std::vector<MemberEntry> entries, std::string_view owner_id,
                                   std::span<const RestValue> roles, std::string_view base_url,
                                   const LastSeenMap& last_seen) {
    PendingRecords records;
    records.members.reserve(entries.size());
    for (MemberEntry& e : entries) take_entry(std::move(e), base_url, records);
    return finished_records(std::move(records), owner_id, roles, last_seen);
}

}  // namespace quorvane::api
