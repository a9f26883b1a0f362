#include "records/member_entry_text.hpp"

#include "records/rules/staff.hpp"
#include "records/value/json_scan.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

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

//! The entry at `at` read into `e` as it is checked; 0 when it is no valid object.
template <class Fields>
std::size_t read_checked_entry(std::string_view text, std::size_t at, std::size_t depth, Fields& e,
                               std::string& storage_key, std::vector<std::string>& role_ids) {
    EntryTexts own;
    const std::size_t end = for_each_checked_json_member(
        text, at, depth, [&](std::string_view key, std::string_view value) { note_entry_text(own, key, value); });
    if (end != 0) read_entry(own, e, storage_key, role_ids);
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
    return read_checked_entry(text, at, depth, entry, entry.avatar_storage_key, entry.role_ids);
}

std::size_t read_checked_member_record(std::string_view text, std::size_t at, std::size_t depth, Member& record,
                                       std::string& storage_key, std::vector<std::string>& role_ids) {
    return read_checked_entry(text, at, depth, record, storage_key, role_ids);
}

std::string member_user_id_text(std::string_view entry) {
    entry = without_leading_space(entry);
    if (!is_object_text(entry)) return {};
    const EntryTexts own = entry_texts(entry);
    if (!is_object_text(own.user)) return user_id_of(own, nullptr);
    const EntryTexts nested = entry_texts(own.user);
    return user_id_of(own, &nested);
}

}  // namespace quorvane::api
