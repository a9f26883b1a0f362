#pragma once
// Whether a friend counts as online: a reported presence, or a recent last-seen time.
#include <cstdint>

#include "net/api/friend_records.hpp"

namespace quorvane::api {

//! How recent a last-seen time must be to count as online.
inline constexpr std::int64_t recent_activity_window_ms = 90'000;

//! "online", "idle" and "dnd" are online; otherwise a last-seen time less than 90 s before
//! `now_ms` (or in the future) is.
bool is_online(const Friend& f, std::int64_t now_ms);
//! The same against the current wall-clock time.
bool is_online(const Friend& f);

}  // namespace quorvane::api
