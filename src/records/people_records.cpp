/*
 * Reshapes REST entries about people into camelCase objects and decodes those objects into
 * records. Suggestions and search results share the shape made by reshape_suggestion, and each
 * decoder takes the keys its record needs. read_suggestions runs both steps on each entry as the
 * reply is parsed, and turns to the parsed document only when the expected list was not there.
 */
#include "records/people_records.hpp"

#include "records/friend_records.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/rest_json.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

BackendValue reshape_suggestion(std::string_view base_url, const RestValue& entry) {
    // Everything, relation and request id included, comes from the "user" object when there is one.
    const RestValue& user = rest_user_object(entry, {"user"});
    // Kept in a local because it is tested and then moved below; an empty relation is written as
    // "none".
    std::string relation = value_get_string(user, "relation");
    BackendObject out;
    out["userId"] = json_first_string(user, {"id", "user_id", "userId"});
    out["username"] = value_get_string(user, "username");
    out["displayName"] = json_first_string(user, {"display_name", "displayName"});
    out["avatarColor"] = json_first_string(user, {"avatar_color", "avatarColor"});
    out["avatarImageUrl"] = rest_avatar_url(base_url, user);
    out["statusMessage"] = json_first_string(user, {"status_message", "statusMessage"});
    out["presence"] = value_get_string(user, "presence");
    out["relation"] = relation.empty() ? std::string("none") : std::move(relation);
    out["incomingRequestId"] = json_first_string(user, {"incoming_request_id", "incomingRequestId"});
    out["mutualServers"] = rest_first_string_items(user, {"mutual_servers", "mutualServers"});
    out["isStaff"] = rest_is_staff(user);
    return out;
}

BackendValue reshape_blocked(const RestValue& entry) {
    const RestValue& user = rest_user_object(entry, {"user", "blocked", "target"});
    std::string id = json_first_string(user, {"id", "user_id", "userId"});
    // Second try, on the entry itself: {"blocked_id": "u7"} gives userId "u7". If this finds
    // nothing either, userId stays empty. The display name has no such second try.
    if (id.empty()) id = json_first_string(entry, {"blocked_id", "blockedId", "user_id", "userId"});
    BackendObject out;
    out["userId"] = std::move(id);
    out["displayName"] = json_first_string(user, {"display_name", "displayName"});
    return out;
}

FriendSuggestion decode_friend_suggestion(const BackendObject& o) {
    FriendSuggestion s;
    s.user_id = value_text(o, "userId");
    s.username = value_name(o, "username");
    s.display_name = value_name(o, "displayName");
    s.avatar_color = value_text(o, "avatarColor");
    s.avatar_image_url = value_text(o, "avatarImageUrl");
    s.status_message = value_name(o, "statusMessage");
    s.presence = value_text(o, "presence", "offline");
    s.mutual_servers = value_text_list(o, "mutualServers");
    return s;
}

std::expected<std::vector<FriendSuggestion>, std::string> read_suggestions(std::string_view reply_text,
                                                                         std::string_view base_url) {
    std::vector<FriendSuggestion> out;
    // Keeps entries in the order they come, and later ones are ignored once the list is full: 60
    // objects leave the first 50. Entries that are not objects take up no place. The dereference
    // relies on reshape_suggestion returning an Object for any entry.
    const auto take = [&](const RestValue& entry) {
        if (entry.is_object() && out.size() < suggestions_kept)
            out.push_back(decode_friend_suggestion(*reshape_suggestion(base_url, entry).as_object()));
    };
    // Replies list their suggestions under the first key; the others are read from the document.
    const StreamedList first{
        .key = "suggestions",
        .item = [&](RestValue&& entry) { take(entry); },
        .start = [&] { out.clear(); },
    };
    // On a parse error the entries already taken are dropped and only the error is returned.
    auto rest = parse_rest_json(reply_text, first);
    if (!rest) return std::unexpected(std::move(rest.error()));
    // A list found here has already passed through `take`, so `out` is final even when empty: an
    // empty "suggestions" array gives an empty result and does not lead on to "users".
    const auto* streamed = rest_member(*rest, "suggestions");
    if (rest->is_array() || (streamed != nullptr && streamed->is_array())) return out;
    // No list stood in the first place, so start afresh from the other keys. Their entries are
    // held in the parsed document, but the same `take` applies the same limit.
    out.clear();
    for (const auto& entry : json_first_array(*rest, {"users", "items", "data"})) take(entry);
    return out;
}

PeopleSearchResult decode_people_search_result(const BackendObject& o) {
    PeopleSearchResult r;
    r.user_id = value_text(o, "userId");
    r.username = value_name(o, "username");
    r.display_name = value_name(o, "displayName");
    r.avatar_color = value_text(o, "avatarColor");
    r.avatar_image_url = value_text(o, "avatarImageUrl");
    r.status_message = value_name(o, "statusMessage");
    r.presence = value_text(o, "presence");
    // Taken as it stands: the "none" for a missing relation is put in by reshape_suggestion, so an
    // object without the key gives an empty relation here.
    r.relation = value_text(o, "relation");
    r.incoming_request_id = value_text(o, "incomingRequestId");
    r.mutual_servers = value_text_list(o, "mutualServers");
    r.is_staff = value_flag_lenient(o, "isStaff", false);
    return r;
}

}  // namespace quorvane::api
