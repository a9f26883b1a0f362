#include "records/value/ban_refusal.hpp"

#include "records/value/json_readers.hpp"
#include "records/value/rest_json.hpp"
#include "util/time_text.hpp"

namespace quorvane::api {

std::optional<std::string> ban_refusal_text(std::string_view body) {
    const auto json = parse_rest_json(body);
    if (!json || !json->is_object()) return std::nullopt;
    const bool banned = json_first_bool(*json, {"banned"}, false) || value_get_string(*json, "error") == account_banned;
    if (!banned) return std::nullopt;
    const auto end = static_cast<std::int64_t>(
        json_first_unix_time_ms(*json, {"ban_expires_at", "banExpiresAt", "banned_until", "bannedUntil"}));
    std::string text(account_banned);
    if (const std::string when = util::format_date_time(end); !when.empty()) text += " until " + when;
    return text;
}

}  // namespace quorvane::api
