#include "records/member_records.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "records/rules/staff.hpp"
#include "records/rules/sort_orders.hpp"
#include "records/value/file_url.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/json_scan.hpp"
#include "records/value/rest_json.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

std::string non_empty_string(const RestValue* value) {
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

const RestValue* nested_user(const RestValue& entry) {
    const auto* user = rest_member(entry, "user");
    return user && user->is_object() ? user : nullptr;
}

// The entry's "is_bot" when it is a boolean, else its "user" object's, else false.
bool member_is_bot(const RestValue& entry) {
    if (const auto* own = rest_member(entry, "is_bot"); own && own->is_boolean()) return own->get<bool>();
    if (const auto* user = nested_user(entry)) {
        if (const auto* nested = rest_member(*user, "is_bot"); nested && nested->is_boolean()) return nested->get<bool>();
    }
    return false;
}

std::string platform_role(const RestValue& entry) {
    std::string role = member_text_field(entry, "role");
    return api::is_staff_role(role) ? role : std::string("user");
}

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

// A member's place in the column: `member_before`'s order as a rank (owners, then the others;
// in each, people before bots) and the name, compared as `text_before` compares it. The name's
// first bytes stand in the key itself, so that most compares never reach the record.
struct MemberKey {
    std::uint64_t head[2];  // the name's first 16 bytes as big-endian numbers, zero after its end
    std::uint32_t at;       // the record's index
    std::uint8_t rank;
};

std::uint8_t member_rank(bool owner, bool bot) { return static_cast<std::uint8_t>((owner ? 0 : 2) + (bot ? 1 : 0)); }

MemberKey member_key(const Member& m, std::uint32_t at) {
    MemberKey key{{0, 0}, at, member_rank(m.is_owner, m.is_bot)};
    unsigned char bytes[16] = {};
    std::memcpy(bytes, m.display_name.data(), std::min(m.display_name.size(), sizeof bytes));
    for (std::size_t i = 0; i < sizeof bytes; ++i) key.head[i / 8] = key.head[i / 8] << 8 | bytes[i];
    return key;
}

//! `member_before`'s order of the records `a` and `b` stand for.
bool key_before(const MemberKey& a, const MemberKey& b, const std::vector<Member>& members) {
    if (a.rank != b.rank) return a.rank < b.rank;
    // Heads that differ order their names as a byte compare does: at the first byte that differs
    // either both are the names' own, or the shorter name's zero stands for its end, before any
    // byte of the longer one. Equal heads leave it to the names.
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    return text_before(members[a.at].display_name, members[b.at].display_name);
}

//! Puts `members` in the order of `order` (the index each place takes its record from) in place,
//! each record moved once along its cycle: no second list of them is made.
void put_in_order(std::vector<Member>& members, const std::vector<MemberKey>& order) {
    std::vector<bool> placed(members.size());
    for (std::size_t start = 0; start < members.size(); ++start) {
        if (placed[start] || order[start].at == start) continue;
        Member held = std::move(members[start]);
        std::size_t to = start;
        for (;;) {
            placed[to] = true;
            const std::size_t from = order[to].at;
            if (from == start) break;
            members[to] = std::move(members[from]);
            to = from;
        }
        members[to] = std::move(held);
    }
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
    // The records are put in the column's order by a small key each: sorting the records
    // themselves moved every one some 15 times (50,000 members read 64 ms against 40 with the
    // keys, at -O2 on one core).
    std::vector<MemberKey> order;
    order.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) order.push_back(member_key(members[i], static_cast<std::uint32_t>(i)));
    std::stable_sort(order.begin(), order.end(),
                     [&members](const MemberKey& a, const MemberKey& b) { return key_before(a, b, members); });
    put_in_order(members, order);
    return std::move(members);
}

//! The owner's id and the roles of the detail's document (its member list read apart).
std::pair<std::string, std::span<const RestValue>> owner_and_roles(const RestValue& rest) {
    std::string owner_id;
    if (const auto* server = rest_member(rest, "server")) owner_id = value_get_string(*server, "owner_id");
    return {std::move(owner_id), json_array_at(rest, "roles")};
}

// The texts of the members an entry's readers look at: the last of each key, as the document
// would hold it. A nested "user" object gives the same fields but its "user_id".
struct EntryTexts {
    std::string_view user_id, id, user, display_name, username, avatar_color, avatar_storage_key, role, is_bot,
        role_ids, role_ids_camel;
};

using EntryText = std::string_view EntryTexts::*;
constexpr std::pair<std::string_view, EntryText> entry_keys[] = {
    {"user_id", &EntryTexts::user_id},
    {"id", &EntryTexts::id},
    {"user", &EntryTexts::user},
    {"display_name", &EntryTexts::display_name},
    {"username", &EntryTexts::username},
    {"avatar_color", &EntryTexts::avatar_color},
    {"avatar_storage_key", &EntryTexts::avatar_storage_key},
    {"role", &EntryTexts::role},
    {"is_bot", &EntryTexts::is_bot},
    {"role_ids", &EntryTexts::role_ids},
    {"roleIds", &EntryTexts::role_ids_camel},
};

bool is_object_text(std::string_view value) { return !value.empty() && value.front() == '{'; }

std::string_view without_leading_space(std::string_view value) { return value.substr(json_space_end(value, 0)); }

// Keys are a few bytes long and most differ in their length or first bytes: a byte loop has
// answered before a call into memcmp would have begun.
bool same_key(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

//! Notes the value of a member under `key` when it is one an entry's readers look at.
void note_entry_text(EntryTexts& texts, std::string_view key, std::string_view value) {
    for (const auto& [known, field] : entry_keys) {
        if (!same_key(key, known)) continue;
        texts.*field = value;
        return;
    }
}

EntryTexts entry_texts(std::string_view object) {
    EntryTexts texts;
    for_each_json_member(object, [&](std::string_view key, std::string_view value) { note_entry_text(texts, key, value); });
    return texts;
}

//! `out` (empty) given the text of a JSON string value; left empty for any other value.
void take_string_text(std::string& out, std::string_view value) {
    if (value.empty() || value.front() != '"') return;
    const std::string_view inside = value.substr(1, value.size() - 2);
    if (json_bytes::find_quote_or_backslash(inside, 0) == inside.size()) {
        out.assign(inside);
    } else {
        out = json_string_text(value);
    }
}

//! As member_user_id, of an entry's texts and its nested user's, into `id` (empty).
void take_user_id(std::string& id, const EntryTexts& entry, const EntryTexts* user) {
    take_string_text(id, entry.user_id);
    if (id.empty() && user) take_string_text(id, user->id);
    if (id.empty()) take_string_text(id, entry.id);
}

std::string user_id_of(const EntryTexts& entry, const EntryTexts* user) {
    std::string id;
    take_user_id(id, entry, user);
    return id;
}

//! As member_text_field: the entry's non-empty text, else its nested user's, into `out` (empty).
void take_text_field(std::string& out, const EntryTexts& entry, const EntryTexts* user, EntryText field) {
    take_string_text(out, entry.*field);
    if (out.empty() && user) take_string_text(out, user->*field);
}

std::optional<bool> bool_text(std::string_view value) {
    if (value == "true") return true;
    if (value == "false") return false;
    return std::nullopt;
}

//! A name's first name_limit characters; a text of no more bytes than that is whole already.
void cut_name(std::string& name) {
    if (name.size() > name_limit) name = std::string(text::first_scalars(name, name_limit));
}

std::vector<std::string> role_ids_of(const EntryTexts& entry) {
    std::vector<std::string> ids;
    for (const auto list : {entry.role_ids, entry.role_ids_camel}) {
        if (list.empty() || list.front() != '[') continue;
        for_each_json_item(list, [&](std::string_view item) {
            if (item.front() == '"') ids.push_back(json_string_text(item));
        });
        break;
    }
    return ids;
}

//! Reads into `e` (a fresh entry or record) the entry whose own texts are `own`, its storage key
//! and role ids into `storage_key` and `role_ids` (empty); its nested user is read from its text,
//! which has passed. Each text is written once into its place.
template <class Fields>
void read_entry(const EntryTexts& own, Fields& e, std::string& storage_key, std::vector<std::string>& role_ids) {
    EntryTexts nested;
    const bool has_user = is_object_text(own.user);
    if (has_user) nested = entry_texts(own.user);
    const EntryTexts* user = has_user ? &nested : nullptr;
    take_user_id(e.user_id, own, user);
    take_text_field(e.display_name, own, user, &EntryTexts::display_name);
    cut_name(e.display_name);
    take_text_field(e.username, own, user, &EntryTexts::username);
    cut_name(e.username);
    take_text_field(e.avatar_color, own, user, &EntryTexts::avatar_color);
    take_text_field(storage_key, own, user, &EntryTexts::avatar_storage_key);
    e.platform_role.clear();
    take_text_field(e.platform_role, own, user, &EntryTexts::role);
    if (!api::is_staff_role(e.platform_role)) e.platform_role = "user";
    auto is_bot = bool_text(own.is_bot);
    if (!is_bot && user) is_bot = bool_text(user->is_bot);
    e.is_bot = is_bot.value_or(false);
    role_ids = role_ids_of(own);
}

//! As read_checked_member_entry made a record by take_entry: the entry read straight into a new
//! record at the end of `records`.
std::size_t take_checked_entry(std::string_view text, std::size_t at, std::size_t depth, std::string_view base_url,
                               PendingRecords& records) {
    EntryTexts own;
    const std::size_t end = for_each_checked_json_member(
        text, at, depth, [&](std::string_view key, std::string_view value) { note_entry_text(own, key, value); });
    if (end == 0) return 0;
    std::string storage_key;
    std::vector<std::string> role_ids;
    read_entry(own, records.members.emplace_back(), storage_key, role_ids);
    take_extras(storage_key, std::move(role_ids), base_url, records);
    return end;
}

}  // namespace

std::optional<MemberEntry> read_member_entry_text(std::string_view entry) {
    entry = without_leading_space(entry);
    if (!is_object_text(entry)) return std::nullopt;
    MemberEntry read;
    read_entry(entry_texts(entry), read, read.avatar_storage_key, read.role_ids);
    return read;
}

std::size_t read_checked_member_entry(std::string_view text, std::size_t at, std::size_t depth, MemberEntry& entry) {
    EntryTexts own;
    const std::size_t end = for_each_checked_json_member(
        text, at, depth, [&](std::string_view key, std::string_view value) { note_entry_text(own, key, value); });
    if (end != 0) read_entry(own, entry, entry.avatar_storage_key, entry.role_ids);
    return end;
}

std::string member_user_id_text(std::string_view entry) {
    entry = without_leading_space(entry);
    if (!is_object_text(entry)) return {};
    const EntryTexts own = entry_texts(entry);
    if (!is_object_text(own.user)) return user_id_of(own, nullptr);
    const EntryTexts nested = entry_texts(own.user);
    return user_id_of(own, &nested);
}

std::string member_user_id(const RestValue& entry) {
    std::string id = non_empty_string(rest_member(entry, "user_id"));
    if (!id.empty()) return id;
    if (const auto* user = nested_user(entry)) {
        id = non_empty_string(rest_member(*user, "id"));
        if (!id.empty()) return id;
    }
    return non_empty_string(rest_member(entry, "id"));
}

std::string member_text_field(const RestValue& entry, std::string_view key) {
    std::string text = non_empty_string(rest_member(entry, key));
    if (!text.empty()) return text;
    if (const auto* user = nested_user(entry)) return non_empty_string(rest_member(*user, key));
    return {};
}

std::vector<std::string> json_string_list(const RestValue& array) {
    std::vector<std::string> out;
    if (!array.is_array()) return out;
    for (const auto& item : array)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

std::vector<std::string> json_role_ids(const RestValue& entry) {
    for (std::string_view key : {"role_ids", "roleIds"})
        if (const auto* ids = rest_member(entry, key); ids && ids->is_array()) return json_string_list(*ids);
    return {};
}

const RestValue* find_member_by_user_id(std::span<const RestValue> members, std::string_view user_id) {
    for (const auto& member : members)
        if (member_user_id(member) == user_id) return &member;
    return nullptr;
}

MemberEntry read_member_entry(const RestValue& entry) {
    return {.user_id = member_user_id(entry),
            .display_name = std::string(text::first_scalars(member_text_field(entry, "display_name"), name_limit)),
            .username = std::string(text::first_scalars(member_text_field(entry, "username"), name_limit)),
            .avatar_color = member_text_field(entry, "avatar_color"),
            .avatar_storage_key = member_text_field(entry, "avatar_storage_key"),
            .platform_role = platform_role(entry),
            .is_bot = member_is_bot(entry),
            .role_ids = json_role_ids(entry)};
}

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

BackendValue member_value(const Member& m) {
    BackendArray chips;
    chips.reserve(m.roles.size());
    for (const auto& chip : m.roles)
        chips.emplace_back(BackendObject{{"roleId", chip.role_id}, {"name", chip.name}, {"color", chip.color}});
    BackendObject out;
    out["userId"] = m.user_id;
    out["displayName"] = m.display_name;
    out["username"] = m.username;
    out["avatarColor"] = m.avatar_color;
    out["avatarImageUrl"] = m.avatar_image_url;
    out["isOwner"] = m.is_owner;
    out["isBot"] = m.is_bot;
    out["platformRole"] = m.platform_role;
    out["lastSeenAt"] = static_cast<double>(m.last_seen_at);
    out["roles"] = std::move(chips);
    return out;
}

BackendValue reshape_member(const RestValue& entry, std::string_view owner_id, std::span<const RestValue> roles,
                            std::string_view base_url, const LastSeenMap& last_seen) {
    std::vector<MemberEntry> one;
    one.push_back(read_member_entry(entry));
    return member_value(member_records(std::move(one), owner_id, roles, base_url, last_seen).front());
}

bool member_before(const Member& a, const Member& b) {
    if (a.is_owner != b.is_owner) return a.is_owner;
    if (a.is_bot != b.is_bot) return b.is_bot;
    return text_before(a.display_name, b.display_name);
}

std::optional<RoleChip> decode_role_chips(const BackendValue& value) {
    const auto* o = value.as_object();
    if (!o) return std::nullopt;
    return RoleChip{value_text(*o, "roleId"), value_name(*o, "name"), value_text(*o, "color")};
}

Member decode_member(const BackendObject& o) {
    Member m;
    m.user_id = value_text(o, "userId");
    m.display_name = value_name(o, "displayName");
    m.username = value_name(o, "username");
    m.avatar_color = value_text(o, "avatarColor");
    m.avatar_image_url = value_text(o, "avatarImageUrl");
    m.is_owner = value_flag_strict(o, "isOwner", false);
    m.is_bot = value_flag_strict(o, "isBot", false);
    m.platform_role = value_text(o, "platformRole");
    if (m.platform_role.empty()) m.platform_role = "user";
    m.last_seen_at = value_i64(o, "lastSeenAt");
    if (const auto* roles = value_field(o, "roles")) {
        std::vector<RoleChip> chips;
        if (const auto* items = roles->as_array())
            for (const auto& item : *items)
                if (auto chip = decode_role_chips(item)) chips.push_back(std::move(*chip));
        m.roles = std::move(chips);
    }
    return m;
}

BackendValue reshape_voice_participant(const RestValue& item) {
    const auto* joined = rest_member(item, "joined_at");
    BackendObject out;
    out["userId"] = value_get_string(item, "user_id");
    out["displayName"] = value_get_string(item, "display_name");
    out["joinedAt"] = joined && joined->is_number() ? joined->get<double>() : 0.0;
    return out;
}

}  // namespace quorvane::api
