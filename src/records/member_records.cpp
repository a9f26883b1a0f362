#include "records/member_records.hpp"

#include <algorithm>
#include <cstdint>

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

Member member_record(MemberEntry e, std::string_view owner_id, std::span<const RestValue> roles,
                     std::string_view base_url, const LastSeenMap& last_seen, ChipsOf& chips_of) {
    Member m;
    // The owner keeps the roles it holds, and with them its colour (a transfer takes nothing).
    m.is_owner = !owner_id.empty() && e.user_id == owner_id;
    if (const auto seen = last_seen.find(e.user_id); seen != last_seen.end()) m.last_seen_at = saturating_i64(seen->second);
    m.user_id = std::move(e.user_id);
    m.display_name = std::move(e.display_name);
    m.username = std::move(e.username);
    m.avatar_color = std::move(e.avatar_color);
    if (!e.avatar_storage_key.empty()) m.avatar_image_url = file_url(base_url, e.avatar_storage_key);
    m.is_bot = e.is_bot;
    m.platform_role = std::move(e.platform_role);
    if (!e.role_ids.empty()) {
        auto [at, fresh] = chips_of.try_emplace(std::move(e.role_ids));
        if (fresh) at->second = role_chips(at->first, roles);
        m.roles = at->second;
    }
    return m;
}

// A member's place in the column: `member_before`'s order as a rank (owners, then the others;
// in each, people before bots) and the name, compared as `text_before` compares it.
struct MemberKey {
    std::uint8_t rank;
    std::uint32_t at;  // the entry's index
    std::string_view name;
};

std::uint8_t member_rank(bool owner, bool bot) { return static_cast<std::uint8_t>((owner ? 0 : 2) + (bot ? 1 : 0)); }

bool key_before(const MemberKey& a, const MemberKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return text_before(a.name, b.name);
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

EntryTexts entry_texts(std::string_view object) {
    EntryTexts texts;
    for_each_json_member(object, [&](std::string_view key, std::string_view value) {
        for (const auto& [known, field] : entry_keys) {
            if (key.size() != known.size() || key != known) continue;
            texts.*field = value;
            break;
        }
    });
    return texts;
}

//! The text of a JSON string value; empty for any other value.
std::string string_text(std::string_view value) {
    return !value.empty() && value.front() == '"' ? json_string_text(value) : std::string();
}

//! As member_user_id, of an entry's texts and its nested user's.
std::string user_id_of(const EntryTexts& entry, const EntryTexts* user) {
    std::string id = string_text(entry.user_id);
    if (id.empty() && user) id = string_text(user->id);
    if (id.empty()) id = string_text(entry.id);
    return id;
}

//! As member_text_field: the entry's non-empty text, else its nested user's.
std::string text_field(const EntryTexts& entry, const EntryTexts* user, EntryText field) {
    std::string text = string_text(entry.*field);
    if (text.empty() && user) text = string_text(user->*field);
    return text;
}

std::optional<bool> bool_text(std::string_view value) {
    if (value == "true") return true;
    if (value == "false") return false;
    return std::nullopt;
}

//! A name's first name_limit characters; a text of no more bytes than that is whole already.
std::string cut_name(std::string name) {
    if (name.size() <= name_limit) return name;
    return std::string(text::first_scalars(name, name_limit));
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

}  // namespace

std::optional<MemberEntry> read_member_entry_text(std::string_view entry) {
    entry = without_leading_space(entry);
    if (!is_object_text(entry)) return std::nullopt;
    const EntryTexts own = entry_texts(entry);
    EntryTexts nested;
    const bool has_user = is_object_text(own.user);
    if (has_user) nested = entry_texts(own.user);
    const EntryTexts* user = has_user ? &nested : nullptr;
    std::string role = text_field(own, user, &EntryTexts::role);
    auto is_bot = bool_text(own.is_bot);
    if (!is_bot && user) is_bot = bool_text(user->is_bot);
    return MemberEntry{
        .user_id = user_id_of(own, user),
        .display_name = cut_name(text_field(own, user, &EntryTexts::display_name)),
        .username = cut_name(text_field(own, user, &EntryTexts::username)),
        .avatar_color = text_field(own, user, &EntryTexts::avatar_color),
        .avatar_storage_key = text_field(own, user, &EntryTexts::avatar_storage_key),
        .platform_role = api::is_staff_role(role) ? std::move(role) : std::string("user"),
        .is_bot = is_bot.value_or(false),
        .role_ids = role_ids_of(own)};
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
        .start = [&] { list.entries.clear(); },
    };
    auto rest = parse_rest_json(reply_text, members);
    if (!rest) return std::unexpected(std::move(rest.error()));
    if (const auto* server = rest_member(*rest, "server")) list.owner_id = value_get_string(*server, "owner_id");
    const auto roles = json_array_at(*rest, "roles");
    list.roles.assign(roles.begin(), roles.end());
    return list;
}

std::vector<Member> member_records(std::vector<MemberEntry> entries, std::string_view owner_id,
                                   std::span<const RestValue> roles, std::string_view base_url,
                                   const LastSeenMap& last_seen) {
    // The entries are put in the column's order first, by a small key each, and each record is
    // made once in its place: sorting the records themselves moved every one some 15 times.
    std::vector<MemberKey> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MemberEntry& e = entries[i];
        const bool owner = !owner_id.empty() && e.user_id == owner_id;
        order.push_back({member_rank(owner, e.is_bot), static_cast<std::uint32_t>(i), e.display_name});
    }
    std::stable_sort(order.begin(), order.end(), key_before);
    // Most members hold no role or one of a few: each set of role ids makes its chips once.
    ChipsOf chips_of;
    std::vector<Member> out;
    out.reserve(entries.size());
    for (const MemberKey& key : order)
        out.push_back(member_record(std::move(entries[key.at]), owner_id, roles, base_url, last_seen, chips_of));
    return out;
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
    ChipsOf chips_of;
    return member_value(member_record(read_member_entry(entry), owner_id, roles, base_url, last_seen, chips_of));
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
