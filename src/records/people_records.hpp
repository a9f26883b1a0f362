#pragma once
// Friend suggestions, people-search results and blocked users.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

struct FriendSuggestion {
    std::string user_id;
    std::string username;
    std::string display_name;
    std::string avatar_color;
    std::string avatar_image_url;
    std::string status_message;
    std::string presence = "offline";
    std::vector<std::string> mutual_servers;

    bool operator==(const FriendSuggestion&) const = default;
};

struct PeopleSearchResult {
    std::string user_id;
    std::string username;
    std::string display_name;
    std::string avatar_color;
    std::string avatar_image_url;
    std::string status_message;
    std::string presence;  // no "offline" default: an empty presence stays empty
    std::string relation;
    std::string incoming_request_id;
    std::vector<std::string> mutual_servers;
    bool is_staff = false;

    bool operator==(const PeopleSearchResult&) const = default;
};

//! One suggestion or search entry as the app-side object; every key is read from its "user"
//! object when it has one.
BackendValue reshape_suggestion(std::string_view base_url, const RestValue& entry);
//! One blocked-user entry as an app-side object with `userId` and `displayName`.
BackendValue reshape_blocked(const RestValue& entry);
FriendSuggestion decode_friend_suggestion(const BackendObject& object);
//! A suggestion list reply read from its text as it streams in: each object entry becomes its
//! record as it is read, by `reshape_suggestion` and `decode_friend_suggestion`, so a list of
//! every member of the user's servers is never held whole as values. The list is the reply
//! itself when it is an array, else the first of "suggestions", "users", "items" and "data"
//! that holds one.
//! At most `suggestions_kept` are kept, the first ones: a page, as a backend answers them.
std::expected<std::vector<FriendSuggestion>, std::string> read_suggestions(std::string_view reply_text,
                                                                         std::string_view base_url);
inline constexpr std::size_t suggestions_kept = 50;
PeopleSearchResult decode_people_search_result(const BackendObject& object);

}  // namespace quorvane::api
