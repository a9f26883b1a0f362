/*
 * A pending request is modelled by one record per direction, each with its own pair of functions:
 * reshape turns a REST entry into an app-side object, and decode turns that object into the
 * record. The records own their strings and lists, so they outlive the values they were read from.
 */
#pragma once
// Pending friend requests, incoming and outgoing: REST entries, app-side objects and records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

struct IncomingFriendRequest {
    std::string request_id;
    std::string from_user_id;
    std::string from_username;
    std::string from_display_name;
    std::string from_avatar_color;
    std::string from_avatar_image_url;
    std::string note;
    std::int64_t sent_at = 0;
    std::string from_status_message;
    std::vector<std::string> mutual_servers;
    std::string presence = "offline";
    bool is_staff = false;

    // Compares field by field, so a new presence or the same mutual servers in another order makes
    // two records unequal.
    bool operator==(const IncomingFriendRequest&) const = default;
};

struct OutgoingFriendRequest {
    std::string request_id;
    std::string to_user_id;
    std::string to_username;
    std::string to_display_name;
    std::string to_avatar_color;
    std::string to_avatar_image_url;
    std::string note;
    std::int64_t sent_at = 0;

    bool operator==(const OutgoingFriendRequest&) const = default;
};

// `base_url` is used for the avatar address alone; the other fields come from the entry.
BackendValue reshape_incoming_request(std::string_view base_url, const RestValue& entry);
BackendValue reshape_outgoing_request(std::string_view base_url, const RestValue& entry);
IncomingFriendRequest decode_incoming_request(const BackendObject& object);
OutgoingFriendRequest decode_outgoing_request(const BackendObject& object);

//! True when the REST request entry names `user_id` as sender, addressee or subject.
bool request_involves_user(const RestValue& entry, std::string_view user_id);

}  // namespace quorvane::api
