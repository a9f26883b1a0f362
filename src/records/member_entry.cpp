/*
 * Reads a server's member entry, already parsed to a JSON value, into a `MemberEntry`. Text fields
 * are looked for on the entry first and then in its nested "user" object, so what the entry says
 * overrides the user's own data; role ids come from the entry alone. A value of the wrong type
 * counts as missing and raises no error. Nothing is kept between calls.
 */
#include "records/member_entry.hpp"

#include "records/rules/staff.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/rest_json.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

// Missing, non-string and empty values all come out as "", which callers take as the sign to try
// the next place.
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

// The fallback to the nested user comes before the staff check, so a non-staff role on the entry
// hides a staff role in "user" and gives "user".
std::string platform_role(const RestValue& entry) {
    std::string role = member_text_field(entry, "role");
    return api::is_staff_role(role) ? role : std::string("user");
}

}  // namespace

std::string member_user_id(const RestValue& entry) {
    std::string id = non_empty_string(rest_member(entry, "user_id"));
    if (!id.empty()) return id;
    if (const auto* user = nested_user(entry)) {
        id = non_empty_string(rest_member(*user, "id"));
        if (!id.empty()) return id;
    }
    // Last resort: {"id": "m1", "user": {"id": "u1"}} has already returned "u1".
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
    // The first array wins even when empty, so "role_ids": [] hides a filled "roleIds".
    for (std::string_view key : {"role_ids", "roleIds"})
        if (const auto* ids = rest_member(entry, key); ids && ids->is_array()) return json_string_list(*ids);
    return {};
}

// The pointer leads into the caller's list and lasts no longer than it.
const RestValue* find_member_by_user_id(std::span<const RestValue> members, std::string_view user_id) {
    for (const auto& member : members)
        if (member_user_id(member) == user_id) return &member;
    return nullptr;
}

// Names are cut to `name_limit` after the fallback has chosen them. The avatar stays a storage
// key, as no base URL is at hand here.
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

}  // namespace quorvane::api
