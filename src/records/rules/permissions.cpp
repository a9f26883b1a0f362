/*
 * Translates permissions between backend bits and client flags, and works out what a user may do.
 * For a server, the default role's bits and those of the user's roles are joined as REST bits and
 * translated once at the end. For a channel, the resulting flags are the starting point, and each
 * overwrite is translated before it is applied, so the two levels calculate in different layouts.
 */
#include "records/rules/permissions.hpp"

#include <algorithm>
#include <utility>

#include "records/member_entry.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

namespace {

// The backend numbers its bits in another order than the client's flags; the mapping is not
// monotonic, so it is a table rather than a shift.
struct BitMapping {
    std::int64_t rest_bit;
    PermissionFlags flag;
};
// Both directions of translation walk this table, so a row added here serves both. View channels,
// Connect to voice, Speak and Post announcements have no row and therefore never come from REST
// bits.
constexpr std::array<BitMapping, 5> bit_mapping{{
    {0x01, permission::manage_server},
    {0x02, permission::manage_channels},
    {0x04, permission::manage_roles},
    {0x08, permission::kick_members},
    {0x10, permission::send_messages},
}};

// The REST "Send messages" bit: the base of a server that has no default role.
constexpr std::int64_t default_base_bits = 0x10;

// The view points into the JSON string itself, so it must not outlive `object`. A missing member
// and one that isn't a string both read as empty text.
std::string_view rest_text(const RestValue& object, std::string_view key) {
    const auto* v = rest_member(object, key);
    return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : std::string_view();
}

// A missing member reads as null, which the number rule turns into 0.
const RestValue& member_or_null(const RestValue& object, std::string_view key) {
    // Static, because the function returns a reference that has to stay valid after the call.
    static const RestValue null_value;
    const auto* v = rest_member(object, key);
    return v ? *v : null_value;
}

std::int64_t rest_bits_of(const RestValue& object, std::string_view key) {
    return rest_permission_bits(member_or_null(object, key));
}

// A position that is missing or not numeric reads as 0, and 0.9 is cut to 0, so find_default_role
// can pick such a role too.
std::int64_t role_position(const RestValue& role) { return saturating_i64(json_first_number(role, {"position"})); }

// Borrows the array's storage without copying; the span is valid only while `value` lives
// unchanged. Anything but an array acts as an empty list.
std::span<const RestValue> rest_items(const RestValue& value) {
    if (!value.is_array()) return {};
    const auto& items = value.get_ref<const RestValue::array_t&>();
    return {items.data(), items.size()};
}

bool contains(std::span<const std::string> ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// The number 19 and the text "19.7" both give 19; a boolean, null or unparsable text gives 0.
std::int64_t rest_permission_bits(const RestValue& value) {
    // The REST number rule: a number, or a text that parses completely as a float.
    if (value.is_number()) return saturating_i64(value.get<double>());
    if (value.is_string()) return saturating_i64(parse_float(value.get_ref<const std::string&>()).value_or(0));
    return 0;
}

// REST bits 0x12 hold 0x02 (manage_channels, 0x004) and 0x10 (send_messages, 0x002), so the result
// is 0x006.
PermissionFlags permission_flags_from_rest_bits(std::int64_t bits) {
    PermissionFlags flags = 0;
    for (const auto& m : bit_mapping)
        if (bits & m.rest_bit) flags |= m.flag;
    return flags;
}

PermissionFlags permission_flags_from_rest(const RestValue& value) {
    return permission_flags_from_rest_bits(rest_permission_bits(value));
}

PermissionFlags role_flags_from_rest(const RestValue& value) {
    return permission_flags_from_rest(value) | permission::always_granted;
}

std::int64_t rest_bits_from_permission_flags(PermissionFlags flags) {
    std::int64_t bits = 0;
    for (const auto& m : bit_mapping)
        if (flags & m.flag) bits |= m.rest_bit;
    return bits;
}

// The result points into `roles`, and the first match in list order wins; null means that no role
// sits at position 0.
const RestValue* find_default_role(std::span<const RestValue> roles) {
    for (const auto& role : roles)
        if (role_position(role) == 0) return &role;
    return nullptr;
}

ServerPermissions compute_server_permissions(const RestValue& detail, std::string_view user_id) {
    const std::string_view owner_id = rest_text(member_or_null(detail, "server"), "owner_id");
    // A missing owner_id reads as empty text, so without the first check an empty `user_id` would
    // match it and get every flag.
    if (!user_id.empty() && user_id == owner_id) return {permission::all, true};

    const auto roles = rest_items(member_or_null(detail, "roles"));
    std::int64_t base = default_base_bits;
    // The default role replaces the base rather than adding to it: with permissions 0 it leaves no
    // bits, not 0x10.
    if (const auto* def = find_default_role(roles)) base = rest_bits_of(*def, "permissions");

    std::vector<std::string> member_roles;
    for (const auto& member : rest_items(member_or_null(detail, "members"))) {
        if (member_user_id(member) == user_id) {
            member_roles = json_role_ids(member);
            break;
        }
    }
    // Each role counts once, however often the member's list names it.
    for (const auto& role : roles) {
        const auto id = rest_text(role, "id");
        // Roles can only add bits. A base of 0x10 and a held role of 0x08 give 0x18, that is flags
        // 0x00A, and always_granted (0x0C1) raises them to 0x0CB.
        if (!id.empty() && contains(member_roles, id)) base |= rest_bits_of(role, "permissions");
    }
    return {permission_flags_from_rest_bits(base) | permission::always_granted, false};
}

PermissionFlags apply_channel_overwrites(PermissionFlags server_flags, std::string_view default_role_id,
                                         std::string_view user_id, std::span<const std::string> member_role_ids,
                                         std::span<const RestValue> overwrites) {
    // Collects the allows and denies of all matching overwrites before touching `flags`, so their
    // order in the list has no effect. Within one pass allow beats deny, as it is added last.
    auto pass = [&](PermissionFlags flags, auto matches) {
        PermissionFlags allow = 0, deny = 0;
        for (const auto& ow : overwrites) {
            if (!matches(ow)) continue;
            allow |= permission_flags_from_rest(member_or_null(ow, "allow"));
            deny |= permission_flags_from_rest(member_or_null(ow, "deny"));
        }
        return (flags & ~deny) | allow;
    };
    PermissionFlags flags = server_flags;
    // Later passes override earlier ones. If the default role denies Send messages, 0x0C3 drops to
    // 0x0C1, and an allow for one of the member's roles brings back 0x0C3.
    flags = pass(flags, [&](const RestValue& ow) {
        return rest_text(ow, "target_type") == "role" && rest_text(ow, "target_id") == default_role_id;
    });
    if (!member_role_ids.empty()) {
        flags = pass(flags, [&](const RestValue& ow) {
            const auto target = rest_text(ow, "target_id");
            // The default role is left out here even if the member's list names it; otherwise its
            // overwrite would apply a second time and mix with those of the other roles.
            return rest_text(ow, "target_type") == "role" && target != default_role_id &&
                   contains(member_role_ids, target);
        });
    }
    flags = pass(flags, [&](const RestValue& ow) {
        return rest_text(ow, "target_type") == "member" && rest_text(ow, "target_id") == user_id;
    });
    return flags;
}

BackendValue reshape_overwrite(const RestValue& overwrite) {
    BackendObject out;
    out["overwriteId"] = std::string(rest_text(overwrite, "id"));
    out["targetType"] = std::string(rest_text(overwrite, "target_type"));
    out["targetId"] = std::string(rest_text(overwrite, "target_id"));
    // Sent as a double, which holds these small flag values exactly.
    out["allow"] = static_cast<double>(permission_flags_from_rest(member_or_null(overwrite, "allow")));
    out["deny"] = static_cast<double>(permission_flags_from_rest(member_or_null(overwrite, "deny")));
    return out;
}

}  // namespace quorvane::api
