#pragma once
// Small pure predicates and fixed texts the reducer uses on backend results. They read only the
// fields named here, so they work on any record that has them (the call and message records).
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::api {

template <class T>
concept CallLike = requires(const T& c) {
    { c.status } -> std::convertible_to<std::string_view>;
    { c.is_caller } -> std::convertible_to<bool>;
};

template <class T>
concept MessageLike = requires(const T& m) {
    { m.author_id } -> std::convertible_to<std::string_view>;
    { m.body } -> std::convertible_to<std::string_view>;
    { m.sent_at } -> std::convertible_to<std::int64_t>;
};

//! An incoming call that is ringing: status exactly "ringing" and not placed by this user.
template <CallLike Call>
bool is_ringing(const Call& call) {
    return std::string_view(call.status) == "ringing" && !call.is_caller;
}

//! True when the two times are less than two minutes apart, in either order.
bool within_twin_window(std::int64_t a, std::int64_t b);

//! True when some message of `list` has the same author and body and was sent less than two
//! minutes before or after `message`.
template <MessageLike Message, class List>
bool has_recent_twin_message(const Message& message, const List& list) {
    for (const auto& other : list) {
        if (std::string_view(other.author_id) == std::string_view(message.author_id) &&
            std::string_view(other.body) == std::string_view(message.body) &&
            within_twin_window(other.sent_at, message.sent_at))
            return true;
    }
    return false;
}

std::string not_connected_error();
std::string support_title();

}  // namespace quorvane::api
