#pragma once
// Friend suggestions, people-search results and blocked users.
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
PeopleSearchResult decode_people_search_result(const BackendObject& object);

}  // namespace quorvane::api
