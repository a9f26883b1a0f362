/*
 * Turns REST user entries into objects with one camelCase spelling per key, and reads backend
 * replies into typed admin records. keep_in_admin_list judges a raw entry, while the reshape
 * functions write the same keys that decode_admin_user and decode_admin_user_info read, so a key
 * renamed on one side has to be renamed on the other. The functions share no state; the short
 * reshape_user_detail overload alone reads the clock.
 */
#include "records/admin_records.hpp"

#include <algorithm>
#include <chrono>

#include "records/rules/presence.hpp"
#include "records/value/file_url.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"
#include "util/recent_activity.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

// The end of a ban or mute: the first key when it is above 0, else the second whatever it is.
std::int64_t expiry(const BackendObject& object, std::string_view key, std::string_view fallback_key) {
    // With banExpiresAt 0 and bannedUntil 5000 the result is 5000; with -1 and -5 it is -5, so
    // callers must accept a negative end.
    const std::int64_t first = value_i64(object, key);
    return first > 0 ? first : value_i64(object, fallback_key);
}

// Null stands both for a reply that is not a value and for a value that is not an object, so the
// decoders need one test. Treat the pointer as borrowed from `reply`.
const BackendObject* reply_object(const BackendReply& reply) {
    return reply.kind == BackendReply::Kind::Value ? reply.value.as_object() : nullptr;
}

bool is_documentation_email(std::string_view email) {
    const std::string lower = text::ascii_lower(email);
    return lower.ends_with("@example.com") || lower.ends_with("@example.org");
}

// Usernames like "ab0123456789": at most three lower-case letters among ten or more digits.
bool is_generated_username(std::string_view username) {
    const auto [letters, others] = split_ascii_letters(username);
    // all_of is true for an empty range, so a name of ten digits and no letters also counts as
    // generated. "ab_0123456789" does not, as the underscore lands among the others and fails the
    // digit test.
    const bool few_lower = letters.size() <= 3 &&
                           std::all_of(letters.begin(), letters.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    const bool many_digits =
        others.size() >= 10 && std::all_of(others.begin(), others.end(), [](char c) { return c >= '0' && c <= '9'; });
    return few_lower && many_digits;
}

bool rest_bool(const RestValue& entry, std::string_view key) { return json_first_bool(entry, {key}, false); }

// Shared by the list row and the detail, so both carry the same four keys whichever spelling the
// entry used for the end times.
void write_ban_and_mute(BackendObject& out, const RestValue& entry) {
    out["banned"] = rest_bool(entry, "banned");
    out["banExpiresAt"] =
        json_first_unix_time_ms(entry, {"ban_expires_at", "banExpiresAt", "banned_until", "bannedUntil"});
    out["muted"] = rest_bool(entry, "muted");
    out["muteExpiresAt"] =
        json_first_unix_time_ms(entry, {"mute_expires_at", "muteExpiresAt", "muted_until", "mutedUntil"});
}

// The one presence rule, with the capitalised "Online" this record may carry; the staff console
// alone reads an invisible user by their last sign of life (to everyone else they are offline).
bool detail_online(const RestValue& entry, double last_seen, std::int64_t now_ms) {
    const std::string presence = json_first_string(entry, {"presence_status", "presence", "status"});
    // This return comes before the general rule, so the word "invisible" never reaches is_online.
    // `last_seen` is a double, and a plain cast of one outside the 64-bit range would be
    // undefined, hence the saturating helper.
    if (presence == "invisible") return util::seen_recently(saturating_i64(last_seen), now_ms);
    return presence == "Online" || is_online(presence, saturating_i64(last_seen), now_ms);
}

BackendValue detail_server_names(const RestValue& entry) {
    BackendArray names;
    if (!entry.is_object()) return names;
    auto it = entry.find("server_names");
    // The second spelling is tried only when the first is absent: a server_names that is there but
    // is no array gives an empty list, even beside a good serverNames. Items that are not strings
    // are dropped, so the list can be shorter than the entry's.
    if (it == entry.end()) it = entry.find("serverNames");
    if (it != entry.end() && it->is_array())
        for (const auto& item : *it)
            if (item.is_string()) names.emplace_back(item.get<std::string>());
    return names;
}

}  // namespace

std::optional<AdminStats> decode_admin_stats(const BackendReply& reply) {
    const auto* o = reply_object(reply);
    if (!o) return std::nullopt;
    // Filled by position: the order must follow the fields of AdminStats. All six have the same
    // type, so a swapped pair would still compile.
    return AdminStats{value_i64(*o, "totalUsers"), value_i64(*o, "online"), value_i64(*o, "banned"),
                      value_i64(*o, "staff"),      value_i64(*o, "bots"),   value_i64(*o, "servers")};
}

AdminUser decode_admin_user(const BackendObject& o) {
    AdminUser u;
    u.user_id = value_text(o, "userId");
    u.username = value_name(o, "username");
    u.display_name = value_name(o, "displayName");
    u.role = value_text(o, "role");
    u.banned = value_flag_strict(o, "banned", false);
    // Read whether or not `banned` is set, so an end above 0 does not by itself mean that a ban is
    // in force.
    u.ban_expires_at = expiry(o, "banExpiresAt", "bannedUntil");
    u.muted = value_flag_strict(o, "muted", false);
    u.mute_expires_at = expiry(o, "muteExpiresAt", "mutedUntil");
    return u;
}

// Gives nothing only when the reply holds no object. No single field is checked, so a record
// without a user id is not turned down here.
std::optional<AdminUserInfo> decode_admin_user_info(const BackendReply& reply) {
    const auto* o = reply_object(reply);
    if (!o) return std::nullopt;
    AdminUserInfo u;
    u.user_id = value_text(*o, "userId");
    u.username = value_name(*o, "username");
    u.display_name = value_name(*o, "displayName");
    u.role = value_text(*o, "role");
    u.banned = value_flag_strict(*o, "banned", false);
    u.ban_expires_at = expiry(*o, "banExpiresAt", "bannedUntil");
    u.muted = value_flag_strict(*o, "muted", false);
    u.mute_expires_at = expiry(*o, "muteExpiresAt", "mutedUntil");
    u.is_bot = value_flag_strict(*o, "isBot", false);
    u.bio = value_about(*o, "bio");
    u.status_message = value_name(*o, "statusMessage");
    u.avatar_color = value_text(*o, "avatarColor");
    u.avatar_image_url = value_text(*o, "avatarImageUrl");
    u.created_at = value_i64(*o, "createdAt");
    u.online = value_flag_strict(*o, "online", false);
    u.last_seen_at = value_i64(*o, "lastSeenAt");
    u.server_names = value_text_list(*o, "serverNames");
    u.friend_count = value_i64(*o, "friendCount");
    return u;
}

std::pair<std::string, std::string> split_ascii_letters(std::string_view text) {
    std::pair<std::string, std::string> parts;
    // Works byte by byte: "a1B-2" gives "aB" and "1-2", and the bytes of a non-ASCII UTF-8
    // character go to the second part in their order.
    for (char c : text) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        (letter ? parts.first : parts.second).push_back(c);
    }
    return parts;
}

bool keep_in_admin_list(const RestValue& entry) {
    // Each spelling is asked on its own, so a true in either one drops the entry even when the
    // other says false.
    if (rest_bool(entry, "is_bot") || rest_bool(entry, "isBot")) return false;
    if (entry.is_object()) {
        auto email = entry.find("email");
        if (email != entry.end() && email->is_string() && is_documentation_email(email->get_ref<const std::string&>()))
            return false;
    }
    const std::string username = json_first_string(entry, {"username"});
    if (is_generated_username(username)) return false;
    // The empty username needs its own test, since with no digits it does not count as generated.
    return !json_first_string(entry, {"id", "user_id", "userId"}).empty() && !username.empty();
}

BackendValue reshape_admin_user(const RestValue& entry) {
    BackendObject out;
    out["userId"] = json_first_string(entry, {"id", "user_id", "userId"});
    out["username"] = json_first_string(entry, {"username"});
    // The username is the last choice here, so a row without a display name shows it;
    // reshape_user_detail has no such fallback.
    out["displayName"] = json_first_string(entry, {"display_name", "displayName", "username"});
    std::string role = value_get_string(entry, "role");
    // An empty role becomes "user" in the list only; the detail passes it on empty.
    out["role"] = role.empty() ? std::string("user") : std::move(role);
    write_ban_and_mute(out, entry);
    return out;
}

BackendValue reshape_user_detail(std::string_view base_url, const RestValue& entry, std::int64_t now_ms) {
    const double last_seen = json_first_unix_time_ms(entry, {"last_seen_at", "lastSeenAt"});
    const std::string storage_key = json_first_string(entry, {"avatar_storage_key", "avatarStorageKey"});
    // A storage key wins over any ready-made URL in the entry, which is read only when the key is
    // empty.
    std::string avatar = storage_key.empty()
                             ? json_first_string(entry, {"avatar_url", "avatar_image_url", "avatarImageUrl"})
                             : file_url(base_url, storage_key);

    BackendObject out;
    out["userId"] = json_first_string(entry, {"id", "user_id", "userId"});
    out["username"] = json_first_string(entry, {"username"});
    out["displayName"] = json_first_string(entry, {"display_name", "displayName"});
    out["role"] = json_first_string(entry, {"role"});
    write_ban_and_mute(out, entry);
    out["isBot"] = rest_bool(entry, "is_bot") || rest_bool(entry, "isBot");
    out["bio"] = json_first_string(entry, {"bio"});
    out["statusMessage"] = json_first_string(entry, {"status_message", "statusMessage"});
    out["avatarColor"] = json_first_string(entry, {"avatar_color", "avatarColor"});
    out["avatarImageUrl"] = std::move(avatar);
    out["createdAt"] = json_first_unix_time_ms(entry, {"created_at", "createdAt"});
    // Settled once against `now_ms`: the stored flag does not age, so a later view needs a fresh
    // reshape.
    out["online"] = detail_online(entry, last_seen, now_ms);
    out["lastSeenAt"] = last_seen;
    out["serverNames"] = detail_server_names(entry);
    out["friendCount"] = json_first_number(entry, {"friends_count", "friend_count", "friendCount"});
    return out;
}

BackendValue reshape_user_detail(std::string_view base_url, const RestValue& entry) {
    // The wall clock is needed because last-seen times are Unix milliseconds, which a steady clock
    // could not be compared with.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return reshape_user_detail(base_url, entry, now.count());
}

}  // namespace quorvane::api
