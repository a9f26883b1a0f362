#pragma once
// The signed-in user's friends: the REST friend entry, the app-side friend object and the
// `Friend` record, with the REST helpers that the request and people readers share.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

struct Friend {
    std::string user_id;
    std::string username;
    std::string display_name;
    std::int64_t last_seen_at = 0;
    //! As the backend reported it; empty when it reported none (then `last_seen_at` decides).
    std::string presence;
    std::string avatar_color;
    std::string avatar_image_url;
    std::string public_key;
    std::string status_message;
    std::string nickname;
    bool favorite = false;
    std::string private_note;
    std::int64_t friends_since = 0;
    std::vector<std::string> mutual_servers;
    bool is_staff = false;

    bool operator==(const Friend&) const = default;
};

// REST reading shared by the friend, request and people readers.

//! The first of `keys` whose value is a JSON object, else the entry itself.
const RestValue& rest_user_object(const RestValue& entry, std::initializer_list<std::string_view> keys);
//! The entry's "meta" when it is a JSON object, else the entry itself.
const RestValue& rest_meta_object(const RestValue& entry);
//! The avatar URL of a REST user object: the file URL of its storage key, else its plain URL.
std::string rest_avatar_url(std::string_view base_url, const RestValue& user);
//! The string items of a JSON array, in order, as a String Array (other items dropped).
BackendValue rest_string_items(const RestValue& array);
//! `rest_string_items` of the first of `keys` holding an array; an empty Array when none does.
BackendValue rest_first_string_items(const RestValue& object, std::initializer_list<std::string_view> keys);
//! "is_staff" (else "isStaff") when it is a boolean; otherwise a staff platform role.
bool rest_is_staff(const RestValue& user);

//! The other user's id of a REST friend entry; "" when none is found.
std::string friend_user_id(const RestValue& entry);
//! True when some entry has no usable presence text, so presence must be fetched first.
bool any_friend_without_presence(std::span<const RestValue> entries);
//! The first entry whose `friend_user_id` is `user_id`.
const RestValue* find_friend_entry(std::span<const RestValue> entries, std::string_view user_id);

//! One REST friend entry as the app-side friend object; never fails.
BackendValue reshape_friend(std::string_view base_url, const RestValue& entry);
//! Reads an app-side friend object (flags by the lenient rule).
Friend decode_friend(const BackendObject& object);

}  // namespace quorvane::api
